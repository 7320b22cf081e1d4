#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratch_directory.hpp"

// A PDF file on disk in a folder of its own, read through the poppler tools, qpdf and
// zbarimg, the way a printer driver or a person would see it.
namespace till::pdf::testing {

// One word as pdftotext -bbox finds it: points, from the page's top-left corner.
struct Word {
    std::string text;
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;
};

struct PageSize {
    double width_points = 0;
    double height_points = 0;
};

// Runs a program with arguments (no shell) and gives its standard output; throws
// std::runtime_error when it cannot start or exits with a status other than 0.
std::string run_tool(const std::vector<std::string>& arguments);

class PdfOnDisk {
public:
    explicit PdfOnDisk(const std::vector<std::uint8_t>& bytes);

    const std::filesystem::path& path() const { return file_; }

    std::string text() const; // pdftotext, reading order
    // pdftotext of the page and of a margin this wide to its left, where a page
    // narrower than the layout's margins puts its texts.
    std::string text_around_page(int margin_points) const;
    std::vector<Word> words() const;                            // pdftotext -bbox
    std::string info() const;                                   // pdfinfo
    PageSize page_size() const;                                 // from pdfinfo
    std::string fonts() const;                                  // pdffonts
    std::string images() const;                                 // pdfimages -list
    std::string qpdf_check() const;                             // qpdf --check
    nlohmann::json objects() const;                             // qpdf --json: "obj:N 0 R" to its value
    std::vector<std::string> qr_codes(int dots_per_inch) const; // rendered by pdftoppm, read by zbarimg
    // Each image's pixels as RGB triples (grey ones too), in the order the page
    // draws them, as pdfimages decodes them.
    std::vector<std::vector<std::uint8_t>> image_rgb_samples() const;

    // The first word with this text; throws when there is none.
    Word word(const std::string& text) const;

private:
    till::testing::ScratchDirectory folder_;
    std::filesystem::path file_;
};

inline constexpr double points_per_millimetre = 2.834646;

} // namespace till::pdf::testing
