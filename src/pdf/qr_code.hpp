#pragma once

#include <stdexcept>
#include <string_view>

#include "pdf/image.hpp"

namespace till::pdf {

// Text that the QR encoder refuses; what() is the encoder's reason.
struct QrError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A QR code (error correction M, the smallest version that holds the text) as a grey
// picture of pixels_per_module × pixels_per_module pixels for each module, dark 0
// and light 255, with no quiet zone round it.
Image qr_code_image(std::string_view text, std::size_t pixels_per_module);

} // namespace till::pdf
