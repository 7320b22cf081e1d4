#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace till::asset_table {

// One brotli stream of `contents` at the highest quality. Throws std::runtime_error
// when the encoder fails.
std::vector<std::uint8_t> compress_brotli(std::string_view contents);

} // namespace till::asset_table
