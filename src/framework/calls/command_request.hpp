#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "framework/calls/reply.hpp"

namespace till::framework {

// One call from page script, as the framework hands it to a command handler.
struct CommandRequest {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
    std::string window_label;
    Reply reply;
};

} // namespace till::framework
