/*
 * Decodes a PNG held in memory with libpng's simplified API. It asks for 8-bit output with alpha,
 * so no background is blended in, then copies each pixel without its final alpha byte into an
 * Image.
 */
#include "pdf/png_decoder.hpp"

#include <string>
#include <vector>

#include <png.h>

#include "handles/unique_handle.hpp"

namespace till::pdf {

Image decode_png_without_alpha(std::span<const std::uint8_t> file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The simplified reader reports failures in its message instead of jumping out.
    const handles::UniqueHandle<png_image*, &png_image_free> release(&image);
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        throw PngError(image.message);
    }
    const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    // With alpha kept in the output nothing is composed onto a background.
    image.format = colour ? PNG_FORMAT_RGBA : PNG_FORMAT_GA;
    const std::size_t with_alpha = colour ? 4 : 2;
    // The row stride 0 passed below asks for tightly packed rows, the layout PNG_IMAGE_SIZE sizes
    // this buffer for.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        throw PngError(image.message);
    }

    Image picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.color_space = colour ? ColorSpace::DeviceRGB : ColorSpace::DeviceGray;
    const std::size_t without_alpha = with_alpha - 1;
    picture.samples.resize(picture.width * picture.height * without_alpha);
    for (std::size_t pixel = 0; pixel < picture.width * picture.height; ++pixel) {
        for (std::size_t c = 0; c < without_alpha; ++c) {
            // Alpha is the last byte in both RGBA and GA, so keeping the first without_alpha bytes
            // drops it. A grey pixel keeps byte 0 of 2; a colour pixel keeps bytes 0 to 2 of 4.
            picture.samples[pixel * without_alpha + c] = pixels[pixel * with_alpha + c];
        }
    }
    return picture;
}

} // namespace till::pdf
