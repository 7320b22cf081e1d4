#include "framework/core/plugin_args.hpp"

namespace till::framework::core {

std::string invalid_argument(std::string_view command, std::string_view key, std::string_view expected)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: expected " + std::string(expected);
}

namespace {

const nlohmann::json* present(const nlohmann::json& args, const char* key)
{
    if (!args.is_object())
        return nullptr;
    const auto it = args.find(key);
    return it == args.end() || it->is_null() ? nullptr : &*it;
}

} // namespace

std::optional<std::string> string_arg(const nlohmann::json& args, const char* key)
{
    const auto* value = present(args, key);
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

std::optional<std::int64_t> integer_arg(const nlohmann::json& args, const char* key)
{
    const auto* value = present(args, key);
    return value && value->is_number_integer() ? std::optional(value->get<std::int64_t>()) : std::nullopt;
}

std::optional<bool> bool_arg(const nlohmann::json& args, const char* key)
{
    const auto* value = present(args, key);
    return value && value->is_boolean() ? std::optional(value->get<bool>()) : std::nullopt;
}

} // namespace till::framework::core
