#pragma once

#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace till::backoffice_sim {

// Writes the service's answer envelope {code, message, data} as the response body.
void send_envelope(
    httplib::Response& response, int status, int code, std::string_view message, const nlohmann::json& data);

} // namespace till::backoffice_sim
