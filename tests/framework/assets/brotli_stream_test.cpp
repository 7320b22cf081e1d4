/*
 * Round-trips byte buffers through the Brotli encoder and decompress_brotli. It also checks that
 * decompress_brotli returns nothing for anything but exactly one complete stream: empty input,
 * garbage, a cut-short stream, trailing bytes or corrupted content. All inputs are built from
 * fixed seeds or fixed text, so every run decodes the same bytes.
 */
#include "framework/assets/brotli_stream.hpp"

#include <random>
#include <string>

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace {

using till::framework::assets::decompress_brotli;
using Bytes = std::vector<std::uint8_t>;

Bytes compress(const Bytes& data)
{
    // The buffer is sized by the encoder's worst-case bound so compression cannot run out of room.
    // BrotliEncoderCompress then writes the real length back into `size`, and the buffer is
    // trimmed to it.
    Bytes stream(BrotliEncoderMaxCompressedSize(data.size()));
    std::size_t size = stream.size();
    EXPECT_TRUE(BrotliEncoderCompress(
        5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(), &size, stream.data()));
    stream.resize(size);
    return stream;
}

Bytes random_bytes(std::size_t size)
{
    // A fixed seed gives the same bytes on every run, and random bytes barely compress.
    std::mt19937 generator(7);
    Bytes data(size);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return data;
}

// Compresses to a small fraction, so the output outgrows the stored size many times.
Bytes repetitive_text(std::size_t size)
{
    const std::string line = "export const bola = (n) => n * 80 + 1; // keno\n";
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(line[i % line.size()]);
    }
    return data;
}

TEST(BrotliStream, RestoresWhatWasCompressed)
{
    // The empty and one-byte inputs are the smallest cases. Sizes 4095 and 4097 straddle 4096, and
    // 1 MiB of repeated text decodes to many times its compressed size.
    for (const auto& data : {Bytes{}, Bytes{'a'}, repetitive_text(4096), repetitive_text(1 << 20), random_bytes(4095),
             random_bytes(4097), random_bytes(300'000)}) {
        const auto decoded = decompress_brotli(compress(data));
        ASSERT_TRUE(decoded) << data.size();
        EXPECT_EQ(*decoded, data) << data.size();
    }
}

TEST(BrotliStream, RefusesAnythingButOneWholeStream)
{
    const auto stream = compress(random_bytes(20'000));
    // The stream must span more than three 4096-byte slices, so that dropping its last byte cuts a
    // later slice rather than the first.
    ASSERT_GT(stream.size(), 3 * 4096u);

    const Bytes cut_in_first_slice(stream.begin(), stream.begin() + 100);
    const Bytes cut_in_later_slice(stream.begin(), stream.end() - 1);
    Bytes with_more_after = stream;
    with_more_after.push_back(0);
    Bytes corrupted = compress(repetitive_text(50'000));
    // Inverting a middle byte of a highly compressible stream damages its content without changing
    // its length.
    corrupted[corrupted.size() / 2] ^= 0xff;

    for (const auto& bad :
        {Bytes{}, Bytes{0xff, 0xff, 0xff}, cut_in_first_slice, cut_in_later_slice, with_more_after, corrupted}) {
        EXPECT_FALSE(decompress_brotli(bad)) << bad.size();
    }
}

} // namespace
