/*
 * Decodes a brotli stream with one decoder, feeding it slices of at most 4096 bytes and collecting
 * its output 4096 bytes at a time, until it reports the end, an error, or a need for input that is
 * gone.
 */
#include "framework/assets/brotli_stream.hpp"

#include <algorithm>
#include <array>

#include <brotli/decode.h>

#include "handles/unique_handle.hpp"

namespace till::framework::assets {

namespace {

constexpr std::size_t buffer_size = 4096;

using Decoder = handles::UniqueHandle<BrotliDecoderState*, &BrotliDecoderDestroyInstance>;

} // namespace

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream)
{
    const Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> decoded;
    decoded.reserve(stream.size());
    std::array<std::uint8_t, buffer_size> output{};

    auto remaining = stream;
    // The input is handed over in slices of at most one buffer, so that a stream
    // is decoded the same way whatever its size.
    std::size_t available_in = 0;
    const std::uint8_t* next_in = nullptr;
    for (;;) {
        // A new slice is taken only once the decoder has used up the last one; a 10000-byte stream
        // goes in as 4096, 4096 and 1808 bytes.
        if (available_in == 0 && !remaining.empty()) {
            const auto slice = remaining.first(std::min(buffer_size, remaining.size()));
            remaining = remaining.subspan(slice.size());
            next_in = slice.data();
            available_in = slice.size();
        }
        std::size_t available_out = output.size();
        std::uint8_t* next_out = output.data();
        const auto result
            = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Whatever the result, the bytes written so far are kept: they run from the buffer's start
        // to where the decoder stopped.
        decoded.insert(decoded.end(), output.data(), next_out);

        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Input left over after the stream's end means trailing bytes, which are refused.
            if (available_in != 0 || !remaining.empty()) {
                return std::nullopt;
            }
            return decoded;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // The decoder wants more, but all input is already given: the stream was cut short.
            if (remaining.empty()) {
                return std::nullopt;
            }
            break;
        // The output batch was full; the loop goes round with a fresh batch and the same input
        // position.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace till::framework::assets
