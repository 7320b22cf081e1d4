#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace till::pdf {

// Font-wide metrics in PDF glyph space (1000 units to the em).
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int cap_height = 0;
    double italic_angle = 0;
    std::array<int, 4> bounding_box{}; // x min, y min, x max, y max
};

// A TrueType font cut down to the characters of one document.
struct FontSubset {
    std::string postscript_name;
    FontMetrics metrics;
    std::vector<std::uint8_t> program;          // the subset's TrueType file
    std::map<char32_t, std::uint16_t> glyph_of; // characters the font lacks are absent
    std::vector<int> advance_widths;            // by subset glyph id, 1000 units to the em
};

// A TrueType font program (the bytes must outlive it), read once, so that each
// document pays only for its own subset. Safe to subset from any number of threads
// at once.
class TrueTypeFont {
public:
    // Throws PdfError when the bytes are not a TrueType font with outlines.
    explicit TrueTypeFont(std::span<const std::uint8_t> program);
    ~TrueTypeFont();
    TrueTypeFont(TrueTypeFont&&) noexcept;
    TrueTypeFont& operator=(TrueTypeFont&&) noexcept;

    // The subset that draws `characters` (glyph 0, the missing-glyph box, is always
    // kept). Throws PdfError when the subsetter fails.
    FontSubset subset(const std::set<char32_t>& characters) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};

} // namespace till::pdf
