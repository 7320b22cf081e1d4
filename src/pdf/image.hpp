#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/flate.hpp"

namespace till::pdf {

enum class ColorSpace { DeviceGray, DeviceRGB };

constexpr std::size_t components_of(ColorSpace space) { return space == ColorSpace::DeviceRGB ? 3 : 1; }

// A picture of 8-bit samples, rows top to bottom, no padding between rows.
struct Image {
    std::size_t width = 0;
    std::size_t height = 0;
    ColorSpace color_space = ColorSpace::DeviceGray;
    std::vector<std::uint8_t> samples;
};

// A picture as its image object holds it; it can be placed in any number of documents.
struct EncodedImage {
    std::size_t width = 0;
    std::size_t height = 0;
    ColorSpace color_space = ColorSpace::DeviceGray;
    EncodedStream samples;
    // Each row went in as its difference to the row above (PNG "Up" prediction),
    // which the reader undoes after inflating.
    bool up_predicted = false;
};

// Compressed as hard as zlib can: for a picture encoded once and placed in many
// documents. Throws PdfError when the samples do not match the picture's size.
EncodedImage encode_image(const Image& picture);

// Quick to encode and small for a blocky picture made anew for each document, such
// as a QR code: a row that repeats the one above becomes zeros, and the runs are
// compressed. Throws PdfError when the samples do not match the picture's size.
EncodedImage encode_blocky_image(const Image& picture);

} // namespace till::pdf
