#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace till::printer::testing {

constexpr double points_per_mm = 72.0 / 25.4;

struct PageSize {
    double width_mm = 0;
    double height_mm = 0;
};

// A real PDF with one page per size, each page painted black from edge to edge.
std::vector<std::uint8_t> black_pages_pdf(const std::vector<PageSize>& pages);

// A real PDF of one page of `page`'s size, black in its top left quarter only, shown
// turned by `rotate` degrees clockwise (its /Rotate).
std::vector<std::uint8_t> corner_marked_pdf(PageSize page, int rotate);

// What a landed PDF holds, page by page.
struct LandedPage {
    PageSize size;
    // The painted part of the page, from its top left corner, in millimetres.
    double ink_left_mm = 0;
    double ink_top_mm = 0;
    double ink_right_mm = 0;
    double ink_bottom_mm = 0;
};

std::vector<LandedPage> read_landed_pdf(const std::filesystem::path& path);

} // namespace till::printer::testing
