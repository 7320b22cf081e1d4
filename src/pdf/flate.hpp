#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace till::pdf {

// How hard deflate looks for repeats.
enum class FlateEffort {
    standard, // zlib's default level: for streams made anew for each document
    smallest, // zlib's highest level: for streams compressed once and placed in many documents
    runs,     // repeats of the byte before only: quick, and enough for data made of runs
};

// A zlib stream (RFC 1950) made piece by piece: the data need never be whole in
// memory, only its compressed form grows. Throws PdfError when compression fails.
class FlateStream {
public:
    explicit FlateStream(FlateEffort effort = FlateEffort::standard);
    ~FlateStream();
    FlateStream(const FlateStream&) = delete;
    FlateStream& operator=(const FlateStream&) = delete;

    void append(std::span<const std::uint8_t> data);
    void append(std::string_view text);
    // The whole compressed stream; nothing may be appended afterwards.
    std::vector<std::uint8_t> finish() &&;

private:
    int deflate_all(int flush); // gives deflate's last status

    struct State;
    std::unique_ptr<State> state_; // zlib's state points back at its z_stream, which must not move
};

// The zlib stream (RFC 1950) of the data, as a FlateDecode filter reads it.
std::vector<std::uint8_t> flate_compress(
    std::span<const std::uint8_t> data, FlateEffort effort = FlateEffort::standard);

// A stream's bytes as they go into the file.
struct EncodedStream {
    std::vector<std::uint8_t> bytes;
    bool flate = false;
};

// Flate-compressed where that makes the data smaller, else as it stands.
EncodedStream encode_stream(std::span<const std::uint8_t> data, FlateEffort effort = FlateEffort::standard);

} // namespace till::pdf
