#pragma once

#include <optional>
#include <string>

namespace till::framework::plugins::opener {

// The desktop's default handlers; each answers an error text on failure.
std::optional<std::string> open_with_default_handler(const std::string& url);
std::optional<std::string> reveal_in_folder(const std::string& path);

} // namespace till::framework::plugins::opener
