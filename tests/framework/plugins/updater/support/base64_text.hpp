#pragma once

#include <string>
#include <string_view>

namespace till::framework::plugins::updater::testing {

// Standard base64 with padding, as the updater's settings and feed carry files.
std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);

} // namespace till::framework::plugins::updater::testing
