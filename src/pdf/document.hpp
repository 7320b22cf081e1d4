#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pdf/font_subset.hpp"
#include "pdf/image.hpp"

namespace till::pdf {

// Lengths on the page are in millimetres, from the lower-left corner, y upwards.
inline constexpr double points_per_millimetre = 2.834646;

struct Point {
    double x = 0;
    double y = 0;
};

struct DocumentSetup {
    std::string title;
    double page_width = 0;                    // mm
    double page_height = 0;                   // mm
    std::string layer_name;                   // the optional content group that holds the whole drawing
    std::shared_ptr<const TrueTypeFont> font; // loaded once, shared by any number of documents
};

// A one-page document with one embedded font (subset to the characters drawn) and
// black strokes. Drawing calls only record; write() lays out the file.
class Document {
public:
    // Throws PdfError when there is no font, or when the page is not finite or is
    // smaller than PDF's least page of 3 × 3 points.
    explicit Document(DocumentSetup setup);

    // `baseline_start` is the left end of the text's baseline.
    void text(std::string_view utf8, double size_points, Point baseline_start);
    void image(std::shared_ptr<const EncodedImage> picture, Point lower_left, double width, double height);
    void line(Point from, Point to, double width_points);
    void closed_outline(std::span<const Point> corners, double width_points);

    // The finished file, dated `now`. Throws PdfError when it cannot be written.
    std::vector<std::uint8_t> write(std::chrono::system_clock::time_point now) const;

private:
    struct Text {
        std::string utf8;
        double size_points;
        Point start;
    };
    struct Placement {
        std::size_t image_index; // in images_
        Point lower_left;
        double width;
        double height;
    };
    struct Stroke {
        std::vector<Point> points;
        bool closed;
        double width_points;
    };
    // Hands the page's content to `put` piece by piece: a text's glyph codes take
    // four times its length, and the text may be long.
    void content_stream(const FontSubset& font, const std::function<void(std::string_view)>& put) const;

    DocumentSetup setup_;
    std::vector<std::variant<Text, Placement, Stroke>> drawing_;
    std::vector<std::shared_ptr<const EncodedImage>> images_;
};

} // namespace till::pdf
