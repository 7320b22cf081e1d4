#include "pdf/games/logo_image.hpp"

#include "pdf/games/ticket_assets.hpp"
#include "pdf/png_decoder.hpp"

namespace till::pdf::games {

const OnceDecodedLogo LOGO_IMAGE(logo_png());

std::shared_ptr<const EncodedImage> OnceDecodedLogo::get() const
{
    std::call_once(decoded_, [this] {
        try {
            // Its pixels are the same on every ticket, so they are compressed once too.
            logo_ = std::make_shared<const EncodedImage>(encode_image(decode_png_without_alpha(png_)));
        } catch (const PngError&) {
            logo_ = nullptr;
        }
    });
    return logo_;
}

} // namespace till::pdf::games
