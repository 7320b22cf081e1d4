/*
 * Encodes text as a QR code with libqrencode at error correction level M and turns the module
 * matrix into a grey Image. The length is checked first and the encoder picks the smallest
 * version. Each module then becomes a square block of pixels.
 */
#include "pdf/qr_code.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <qrencode.h>

#include "handles/unique_handle.hpp"

namespace till::pdf {

namespace {

constexpr std::size_t most_characters_at_level_m = 5596;
constexpr const char* too_long = "the text is too long for any QR code version at level M";

using QrCodePtr = handles::UniqueHandle<QRcode*, &QRcode_free>;

QrCodePtr encode(std::string_view text)
{
    const std::string terminated(text);
    // QRcode_encodeString stops at a NUL byte; such text goes whole as one 8-bit segment.
    if (terminated.find('\0') != std::string::npos) {
        // The length is passed explicitly, so the bytes after the NUL are encoded too.
        return QrCodePtr(QRcode_encodeData(static_cast<int>(terminated.size()),
            reinterpret_cast<const unsigned char*>(terminated.data()), 0, QR_ECLEVEL_M));
    }
    // Version 0 lets the encoder choose the smallest version; the final 1 keeps letters
    // case-sensitive.
    return QrCodePtr(QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
}

} // namespace

void check_qr_text_length(std::size_t bytes)
{
    if (bytes > most_characters_at_level_m) {
        throw QrError(too_long);
    }
}

Image qr_code_image(std::string_view text, std::size_t pixels_per_module)
{
    check_qr_text_length(text.size());
    // errno is cleared so that its value after a failure comes from the encoder alone. ERANGE
    // means the data fits no version.
    errno = 0;
    const auto code = encode(text);
    if (!code) {
        const int reason = errno;
        throw QrError(reason == ERANGE ? too_long : std::string(std::strerror(reason)));
    }
    const auto modules = static_cast<std::size_t>(code->width);
    Image picture;
    // For example, a 21-module symbol at 4 pixels per module gives an 84 × 84 picture of 7056
    // samples.
    picture.width = picture.height = modules * pixels_per_module;
    picture.color_space = ColorSpace::DeviceGray;
    picture.samples.resize(picture.width * picture.height);
    // One pixel row per module row, then copies of it for the module's height.
    for (std::size_t module_y = 0; module_y < modules; ++module_y) {
        const auto row
            = picture.samples.begin() + static_cast<std::ptrdiff_t>(module_y * pixels_per_module * picture.width);
        for (std::size_t module_x = 0; module_x < modules; ++module_x) {
            // Bit 0 of each module byte is set for a dark module.
            const std::uint8_t shade = (code->data[module_y * modules + module_x] & 1) != 0 ? 0 : 255;
            std::fill_n(row + static_cast<std::ptrdiff_t>(module_x * pixels_per_module), pixels_per_module, shade);
        }
        // The finished pixel row is copied down, so each module row is pixels_per_module rows
        // tall.
        for (std::size_t copy = 1; copy < pixels_per_module; ++copy) {
            std::copy_n(row, picture.width, row + static_cast<std::ptrdiff_t>(copy * picture.width));
        }
    }
    return picture;
}

} // namespace till::pdf
