#include "app/command_arguments.hpp"

#include <stdexcept>

namespace till::app {

std::string read_string(const nlohmann::json& value)
{
    if (!value.is_string())
        throw std::invalid_argument("invalid type: " + std::string(value.type_name()) + ", expected a string");
    return value.get<std::string>();
}

std::vector<std::uint8_t> read_byte_array(const nlohmann::json& value)
{
    if (!value.is_array())
        throw std::invalid_argument("invalid type: " + std::string(value.type_name()) + ", expected a sequence of bytes");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const auto& element : value) {
        // Integers only: 1.0 or 1e2 are numbers, not bytes.
        const bool integer = element.is_number_unsigned() || element.is_number_integer();
        if (!integer || element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255)
            throw std::invalid_argument("invalid value: " + element.dump() + ", expected a byte (an integer from 0 to 255)");
        bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
    }
    return bytes;
}

} // namespace till::app
