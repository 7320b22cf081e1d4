#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/assets/asset_table.hpp"

namespace till::framework::assets {

struct AssetAnswer {
    std::string_view key;           // the entry that answered; refers to the table
    std::string_view content_type;  // static text
    std::vector<std::uint8_t> body; // the file, decompressed afresh for this request
};

// Answers one request of a web view to the application's own origin.
// `address` is the requested address as text, e.g. "orvane://localhost/login?x=1";
// `origin` ("orvane://localhost") is removed from its front. An address that does
// not begin with `origin` is taken as a path as it stands, so passing an empty
// origin serves a bare path ("/login").
// Unknown paths are answered with the fallback shell "/404.html", or "/index.html"
// where that is absent or damaged; nothing comes back only when no candidate key is
// present and decodable, which needs a table without either shell.
// Safe from any thread: the table is only read and nothing is cached.
std::optional<AssetAnswer> serve_asset(const AssetTable& table, std::string_view address, std::string_view origin);

} // namespace till::framework::assets
