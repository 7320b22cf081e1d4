#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/flate.hpp"

namespace till::pdf {

enum class ColorSpace { DeviceGray, DeviceRGB };

constexpr std::size_t components_of(ColorSpace space) {
    return space == ColorSpace::DeviceRGB ? 3 : 1;
}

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
};

// Throws PdfError when the samples do not match the picture's size.
EncodedImage encode_image(const Image& picture);

} // namespace till::pdf
