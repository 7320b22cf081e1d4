/*
 * Compresses a text into one gzip member in memory with zlib, so tests can send bodies already
 * encoded and check they pass through unchanged. It throws std::runtime_error if zlib fails to
 * start or to finish.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace till::framework::plugins::http::testing {

// One gzip stream of the text, as the front end's CompressionStream makes it.
inline std::vector<std::uint8_t> gzip(std::string_view text)
{
    z_stream stream{};
    // In zlib, adding 16 to 15 window bits asks deflate for a gzip header and trailer instead of a
    // zlib one.
    constexpr int gzip_window = 15 + 16;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip_window, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound plus a margin is enough for a single Z_FINISH call to finish; the vector is
    // then cut down to total_out.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked after deflateEnd, so the stream is freed on failure as well.
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

} // namespace till::framework::plugins::http::testing
