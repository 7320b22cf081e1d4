#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace till::framework::assets {

// Decodes one complete brotli stream (RFC 7932). Anything but exactly one whole,
// valid stream (damaged, cut short, or followed by more bytes) gives nothing.
// Safe from any thread.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream);

} // namespace till::framework::assets
