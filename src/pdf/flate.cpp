#include "pdf/flate.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include <zlib.h>

#include "pdf/pdf_error.hpp"

namespace till::pdf {

namespace {

// zlib's own defaults for the window (32 KiB) and its memory for matching.
constexpr int window_bits = 15;
constexpr int memory_level = 8;
// The output grows by this much whenever it is full, so it never runs far ahead of
// the data.
constexpr std::size_t output_step = 64 * 1024;
// One deflate call takes at most 4 GiB less one byte; longer data goes in pieces.
constexpr std::size_t largest_input_piece = std::numeric_limits<uInt>::max();

[[noreturn]] void fail(int status) { throw PdfError("stream compression failed: " + std::string(zError(status))); }

} // namespace

struct FlateStream::State {
    z_stream stream{};
    std::vector<std::uint8_t> out;
};

FlateStream::FlateStream(FlateEffort effort) : state_(std::make_unique<State>())
{
    const int level = effort == FlateEffort::smallest ? Z_BEST_COMPRESSION : Z_DEFAULT_COMPRESSION;
    const int strategy = effort == FlateEffort::runs ? Z_RLE : Z_DEFAULT_STRATEGY;
    const int started = deflateInit2(&state_->stream, level, Z_DEFLATED, window_bits, memory_level, strategy);
    if (started != Z_OK) {
        state_.reset();
        fail(started);
    }
}

FlateStream::~FlateStream()
{
    if (state_) {
        deflateEnd(&state_->stream);
    }
}

int FlateStream::deflate_all(int flush)
{
    z_stream& stream = state_->stream;
    std::vector<std::uint8_t>& out = state_->out;
    // Until deflate leaves room in the output: then it has taken all the input (and,
    // when finishing, written the stream's end).
    int status = Z_OK;
    do {
        const std::size_t written = stream.total_out;
        if (out.size() == written) {
            out.resize(written + output_step);
        }
        stream.next_out = out.data() + written;
        stream.avail_out = static_cast<uInt>(out.size() - written);
        status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR) {
            fail(status);
        }
    } while (stream.avail_out == 0);
    return status;
}

void FlateStream::append(std::span<const std::uint8_t> data)
{
    while (!data.empty()) {
        const std::size_t piece = std::min(data.size(), largest_input_piece);
        state_->stream.next_in = const_cast<Bytef*>(data.data());
        state_->stream.avail_in = static_cast<uInt>(piece);
        deflate_all(Z_NO_FLUSH);
        data = data.subspan(piece);
    }
}

void FlateStream::append(std::string_view text)
{
    append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> FlateStream::finish() &&
{
    state_->stream.avail_in = 0;
    if (deflate_all(Z_FINISH) != Z_STREAM_END) {
        fail(Z_BUF_ERROR);
    }
    state_->out.resize(state_->stream.total_out);
    return std::move(state_->out);
}

std::vector<std::uint8_t> flate_compress(std::span<const std::uint8_t> data, FlateEffort effort)
{
    FlateStream stream(effort);
    stream.append(data);
    return std::move(stream).finish();
}

EncodedStream encode_stream(std::span<const std::uint8_t> data, FlateEffort effort)
{
    std::vector<std::uint8_t> compressed = flate_compress(data, effort);
    if (compressed.size() < data.size()) {
        return {std::move(compressed), true};
    }
    return {{data.begin(), data.end()}, false};
}

} // namespace till::pdf
