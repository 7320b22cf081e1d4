#include "pdf/flate.hpp"

#include <limits>
#include <memory>
#include <string>

#include <zlib.h>

#include "pdf/pdf_error.hpp"

namespace till::pdf {

namespace {

// zlib's own defaults for the window (32 KiB) and its memory for matching.
constexpr int window_bits = 15;
constexpr int memory_level = 8;

struct DeflateEnd {
    void operator()(z_stream* stream) const { deflateEnd(stream); }
};

[[noreturn]] void fail(int status) {
    throw PdfError("stream compression failed: " + std::string(zError(status)));
}

} // namespace

std::vector<std::uint8_t> flate_compress(std::span<const std::uint8_t> data, FlateEffort effort) {
    // One deflate call takes at most 4 GiB less one byte.
    if (data.size() > std::numeric_limits<uInt>::max()) {
        throw PdfError("stream compression failed: the stream is too long");
    }
    const int level = effort == FlateEffort::smallest ? Z_BEST_COMPRESSION : Z_DEFAULT_COMPRESSION;
    const int strategy = effort == FlateEffort::runs ? Z_RLE : Z_DEFAULT_STRATEGY;
    z_stream stream{};
    const int started = deflateInit2(&stream, level, Z_DEFLATED, window_bits, memory_level, strategy);
    if (started != Z_OK) {
        fail(started);
    }
    const std::unique_ptr<z_stream, DeflateEnd> end(&stream);
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // The bound holds the whole output, so one call finishes the stream.
    const int status = deflate(&stream, Z_FINISH);
    if (status != Z_STREAM_END) {
        fail(status == Z_OK ? Z_BUF_ERROR : status);
    }
    out.resize(stream.total_out);
    return out;
}

EncodedStream encode_stream(std::span<const std::uint8_t> data, FlateEffort effort) {
    std::vector<std::uint8_t> compressed = flate_compress(data, effort);
    if (compressed.size() < data.size()) {
        return {std::move(compressed), true};
    }
    return {{data.begin(), data.end()}, false};
}

} // namespace till::pdf
