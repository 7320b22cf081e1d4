/*
 * Compresses a whole buffer in one encoder call into a vector sized for the worst case, then
 * shrinks it to the bytes written.
 */
#include "brotli_compression.hpp"

#include <stdexcept>

#include <brotli/encode.h>

namespace till::asset_table {

std::vector<std::uint8_t> compress_brotli(std::string_view contents)
{
    // The worst-case bound lets a single call hold the whole output.
    std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(contents.size()));
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    std::size_t stream_size = stream.size();
    const bool done = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
        contents.size(), reinterpret_cast<const std::uint8_t*>(contents.data()), &stream_size, stream.data());
    if (!done) {
        throw std::runtime_error("brotli could not compress a file of " + std::to_string(contents.size()) + " bytes");
    }
    stream.resize(stream_size);
    return stream;
}

} // namespace till::asset_table
