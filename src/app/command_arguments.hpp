#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace till::app {

// The value of one argument, or the text the call is rejected with.
template <class T>
struct Argument {
    std::optional<T> value;
    std::string error;
};

// Looks `key` up in the arguments of `command` and reads it with `reader`, which
// throws std::exception with its own text when it cannot take the value.
template <class T>
Argument<T> lookup_argument(std::string_view command, std::string_view key, const nlohmann::json& args,
                            const std::function<T(const nlohmann::json&)>& reader)
{
    const auto it = args.is_object() ? args.find(key) : args.end();
    if (it == args.end())
        return {std::nullopt, "command " + std::string(command) + " missing required key " + std::string(key)};
    try {
        return {reader(*it), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + error.what()};
    }
}

std::string read_string(const nlohmann::json& value);
// A JSON array of integers 0-255, one per byte; anything else is refused.
std::vector<std::uint8_t> read_byte_array(const nlohmann::json& value);

} // namespace till::app
