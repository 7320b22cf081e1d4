/*
 * Expands the three placeholders in an update endpoint template, copying every other character as
 * it is.
 */
#include "framework/plugins/updater/endpoint_template.hpp"

#include <array>
#include <utility>

namespace till::framework::plugins::updater {

std::string expand_endpoint(std::string_view address_template, const EndpointValues& values)
{
    const std::array<std::pair<std::string_view, std::string_view>, 3> placeholders{{
        {"{{target}}", values.target},
        {"{{arch}}", values.arch},
        {"{{current_version}}", values.current_version},
    }};
    std::string address;
    while (!address_template.empty()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : placeholders) {
            if (address_template.starts_with(placeholder)) {
                address += value;
                address_template.remove_prefix(placeholder.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            address += address_template.front();
            address_template.remove_prefix(1);
        }
    }
    return address;
}

} // namespace till::framework::plugins::updater
