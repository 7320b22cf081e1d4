#pragma once

#include <string>
#include <string_view>

namespace till::framework::plugins::updater {

struct EndpointValues {
    std::string_view target;          // the operating system, e.g. "linux"
    std::string_view arch;            // the processor architecture, e.g. "x86_64"
    std::string_view current_version; // the running version, e.g. "0.1.36"
};

// Replaces every "{{target}}", "{{arch}}" and "{{current_version}}" in an endpoint
// address template.
std::string expand_endpoint(std::string_view address_template, const EndpointValues& values);

} // namespace till::framework::plugins::updater
