#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace till::framework::core {

// The argument texts of the framework's own commands: "invalid args `key` for
// command `name`: ..." names both, as the host commands do.
std::string invalid_argument(std::string_view command, std::string_view key, std::string_view expected);

// The value under `key` when it holds that type; none when absent or null.
std::optional<std::string> string_arg(const nlohmann::json& args, const char* key);
std::optional<std::int64_t> integer_arg(const nlohmann::json& args, const char* key);
std::optional<bool> bool_arg(const nlohmann::json& args, const char* key);

} // namespace till::framework::core
