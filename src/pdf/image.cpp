/*
 * Turns checked raw pictures into EncodedImage values for a PDF image object, in two ways.
 * encode_image deflates the samples at the highest effort. encode_blocky_image first rewrites each
 * row as its byte-wise difference from the row above, behind the PNG filter byte, and deflates
 * that with the run-oriented setting. Both reject a picture whose sample count disagrees with its
 * size.
 */
#include "pdf/image.hpp"

#include <algorithm>

#include "pdf/pdf_error.hpp"

namespace till::pdf {

namespace {

// PNG's tag before each row: "Up", the row less the row above it (none above the first).
constexpr std::uint8_t png_up_filter = 2;

void check_size(const Image& picture)
{
    if (picture.width == 0 || picture.height == 0
        || picture.samples.size() != picture.width * picture.height * components_of(picture.color_space)) {
        throw PdfError("the picture's samples do not match its size");
    }
}

std::vector<std::uint8_t> up_predicted_rows(const Image& picture)
{
    const std::size_t row_size = picture.width * components_of(picture.color_space);
    // One extra byte per row holds the filter tag, so a 3 × 2 grey picture becomes 2 × (3 + 1) = 8
    // bytes, all zero to start with.
    std::vector<std::uint8_t> rows(picture.height * (row_size + 1));
    const std::uint8_t* above = nullptr;
    for (std::size_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.samples.data() + y * row_size;
        std::uint8_t* out = rows.data() + y * (row_size + 1);
        out[0] = png_up_filter;
        // A row that repeats the one above keeps the zeros it was made with.
        if (above == nullptr) {
            std::copy_n(row, row_size, out + 1);
        } else if (!std::equal(row, row + row_size, above)) {
            for (std::size_t x = 0; x < row_size; ++x) {
                // Differences wrap modulo 256: a sample of 10 under a sample of 250 is stored as
                // 16.
                out[1 + x] = static_cast<std::uint8_t>(row[x] - above[x]);
            }
        }
        above = row;
    }
    return rows;
}

} // namespace

EncodedImage encode_image(const Image& picture)
{
    check_size(picture);
    return {picture.width, picture.height, picture.color_space, encode_stream(picture.samples, FlateEffort::smallest),
        false};
}

EncodedImage encode_blocky_image(const Image& picture)
{
    check_size(picture);
    std::vector<std::uint8_t> compressed = flate_compress(up_predicted_rows(picture), FlateEffort::runs);
    // The result is compared with the raw samples. If compression does not win, the plain samples
    // go out unpredicted and uncompressed.
    if (compressed.size() < picture.samples.size()) {
        return {picture.width, picture.height, picture.color_space, {std::move(compressed), true}, true};
    }
    return {picture.width, picture.height, picture.color_space, {picture.samples, false}, false};
}

} // namespace till::pdf
