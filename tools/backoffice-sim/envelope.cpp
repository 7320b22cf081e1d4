#include "envelope.hpp"

namespace till::backoffice_sim {

void send_envelope(
    httplib::Response& response, int status, int code, std::string_view message, const nlohmann::json& data)
{
    const nlohmann::json envelope{{"code", code}, {"message", message}, {"data", data}};
    response.status = status;
    // Messages are the operator's Spanish texts; invalid UTF-8 in an echoed value
    // must not stop the answer.
    response.set_content(envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

} // namespace till::backoffice_sim
