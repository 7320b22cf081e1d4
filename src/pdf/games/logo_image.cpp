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

std::shared_ptr<const EncodedImage> logo_image() {
    static const std::shared_ptr<const EncodedImage> logo = decode_logo();
    return logo;
}

} // namespace till::pdf::games
