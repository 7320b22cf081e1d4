#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace till::pdf {

// The zlib stream (RFC 1950) of the data, as a FlateDecode filter reads it.
std::vector<std::uint8_t> flate_compress(std::span<const std::uint8_t> data);

// A stream's bytes as they go into the file.
struct EncodedStream {
    std::vector<std::uint8_t> bytes;
    bool flate = false;
};

// Flate-compressed where that makes the data smaller, else as it stands.
EncodedStream encode_stream(std::span<const std::uint8_t> data);

} // namespace till::pdf
