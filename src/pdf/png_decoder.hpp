#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "pdf/image.hpp"

namespace till::pdf {

struct PngError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The picture of a PNG file with any alpha channel dropped: each pixel keeps its
// colour values whatever its transparency. Colour files give RGB, grey files grey.
// Throws PngError when the file cannot be decoded.
Image decode_png_without_alpha(std::span<const std::uint8_t> file);

} // namespace till::pdf
