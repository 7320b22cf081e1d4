#pragma once

#include <stdexcept>
#include <string_view>

#include "pdf/image.hpp"

namespace till::pdf {

// Text that the QR encoder refuses; what() is the encoder's reason.
struct QrError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws QrError when a text of this many bytes can fit no QR code at level M,
// whatever its characters: the densest symbol (version 40, digits only) holds 5596.
// Checking the length first spares the encoder texts it could only refuse, and
// whose refusal would cost it memory growing with the square of their length.
void check_qr_text_length(std::size_t bytes);

// A QR code (error correction M, the smallest version that holds the text) as a grey
// picture of pixels_per_module × pixels_per_module pixels for each module, dark 0
// and light 255, with no quiet zone round it. Throws QrError for a text the encoder
// refuses.
Image qr_code_image(std::string_view text, std::size_t pixels_per_module);

} // namespace till::pdf
