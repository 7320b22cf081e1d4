/*
 * Decides, per request path under /v1/, whether the simulator answers with a set failure instead
 * of the real handler. It also decides whether to replace a successful answer's code and message,
 * and whether to turn a sale answer's fields into the wrong kinds. All three checks share
 * applies_to and the settings given at construction.
 */
#include "fault_injection.hpp"

#include <thread>

#include "envelope.hpp"

namespace till::backoffice_sim {

namespace {

constexpr std::string_view api_root = "/v1/";
constexpr int unexpected_code = 400;

} // namespace

bool FaultInjection::applies_to(std::string_view path) const
{
    if (!path.starts_with(api_root)) {
        return false;
    }
    // Matches after "/v1/": prefix "keno4min/tickets" catches "/v1/keno4min/tickets/pay/x". An
    // empty prefix catches every /v1/ path.
    return path.substr(api_root.size()).starts_with(settings_.path_prefix);
}

bool FaultInjection::answer_instead(std::string_view path, httplib::Response& response) const
{
    if (!applies_to(path)) {
        return false;
    }
    // The delay applies even when no failure is set; false is then returned and the real handler
    // runs after the wait.
    if (settings_.delay.count() > 0) {
        std::this_thread::sleep_for(settings_.delay);
    }
    // When several failures are set, unauthorized wins, then the JSON 500, then the plain-text
    // 500.
    if (settings_.unauthorized) {
        send_envelope(response, 401, 401, "No autorizado", nullptr);
        return true;
    }
    if (settings_.fail_with_json) {
        send_envelope(response, 500, 500, "Error interno del servidor", nullptr);
        return true;
    }
    if (settings_.fail_without_json) {
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
        return true;
    }
    return false;
}

FaultInjection::EnvelopeHead FaultInjection::success_head(std::string_view path, EnvelopeHead head) const
{
    if (settings_.wrong_code && applies_to(path)) {
        return {unexpected_code, "Código de respuesta inesperado"};
    }
    return head;
}

nlohmann::json FaultInjection::sale_data(std::string_view path, nlohmann::json data) const
{
    if (!settings_.unusable_sale_answer || !applies_to(path)) {
        return data;
    }
    // The coupon text becomes a number, so leading zeros are lost: "000123456789" becomes
    // 123456789. The round becomes text such as "#42".
    data["cupon"] = std::stoll(data.at("cupon").get<std::string>());
    data["round"] = "#" + std::to_string(data.at("round").get<long long>());
    // Only repeat answers carry bets, so a sale answer gains no field here.
    if (data.contains("bets")) {
        data["bets"] = nullptr;
    }
    return data;
}

} // namespace till::backoffice_sim
