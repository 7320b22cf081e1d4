#include "pdf/games/logo_image.hpp"

#include "pdf/games/ticket_assets.hpp"
#include "pdf/png_decoder.hpp"

namespace till::pdf::games {

namespace {

std::shared_ptr<const EncodedImage> decode_logo() {
    try {
        // Its pixels are the same on every ticket, so they are compressed once too.
        return std::make_shared<const EncodedImage>(encode_image(decode_png_without_alpha(logo_png())));
    } catch (const PngError&) {
        return nullptr;
    }
}

} // namespace

const OnceDecodedLogo LOGO_IMAGE;

std::shared_ptr<const EncodedImage> OnceDecodedLogo::get() const {
    std::call_once(decoded_, [this] { logo_ = decode_logo(); });
    return logo_;
}

} // namespace till::pdf::games
