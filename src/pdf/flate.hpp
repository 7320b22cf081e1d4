#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace till::pdf {

// How hard deflate looks for repeats.
enum class FlateEffort {
    standard, // zlib's default level: for streams made anew for each document
    smallest, // zlib's highest level: for streams compressed once and placed in many documents
    runs,     // repeats of the byte before only: quick, and enough for data made of runs
};

// The zlib stream (RFC 1950) of the data, as a FlateDecode filter reads it.
std::vector<std::uint8_t> flate_compress(std::span<const std::uint8_t> data,
                                         FlateEffort effort = FlateEffort::standard);

// A stream's bytes as they go into the file.
struct EncodedStream {
    std::vector<std::uint8_t> bytes;
    bool flate = false;
};

// Flate-compressed where that makes the data smaller, else as it stands.
EncodedStream encode_stream(std::span<const std::uint8_t> data, FlateEffort effort = FlateEffort::standard);

} // namespace till::pdf
