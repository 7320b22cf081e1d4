#pragma once

#include <string_view>

namespace till::framework {

// The application's own pages are served from the asset table under this scheme and
// origin; only they reach the host's commands and events.
inline constexpr const char* app_scheme = "orvane";
inline constexpr std::string_view app_origin = "orvane://localhost";

// True for an address under the application's origin ("orvane://localhost/...").
bool is_local_page(std::string_view page_address);

} // namespace till::framework
