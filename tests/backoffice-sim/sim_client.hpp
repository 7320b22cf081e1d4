#pragma once

#include <chrono>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace till::backoffice_sim::testing {

struct Reply {
    int status = 0;
    std::string content_type;
    std::string text;
    nlohmann::json body; // discarded when the text is not JSON

    const nlohmann::json& data() const { return body.at("data"); }
    std::string message() const { return body.value("message", ""); }
};

// Demonstration operators of the simulator's user list.
inline constexpr const char* laura = "laura";          // club-centro
inline constexpr const char* andres = "andres";        // club-centro
inline constexpr const char* camila = "camila";        // club-norte
inline constexpr const char* pedro_inactive = "pedro"; // club-centro, not active
std::string password_of(const std::string& username);

// Speaks to the simulator the way the till does: paths under /v1/, JSON bodies
// compressed with gzip, the bearer token of the last sign-in.
class SimClient {
public:
    explicit SimClient(int port);

    Reply sign_in(const std::string& username, const std::string& password);
    // Signs in and keeps the token; fails the test on a refused sign-in.
    void sign_in_as(const std::string& username);
    void use_token(std::string token) { token_ = std::move(token); }

    Reply get(const std::string& path);
    Reply put(const std::string& path, const nlohmann::json& body);
    Reply post(const std::string& path, const nlohmann::json& body);
    // A body sent as given, with the given content encoding ("" for none).
    Reply send_raw(const std::string& method, const std::string& path, const std::string& body,
        const std::string& content_encoding);

private:
    Reply send(
        const std::string& method, const std::string& path, const std::string& body, const std::string& encoding);

    httplib::Client http_;
    std::string token_;
};

// Bet lines of a sale. A std::vector, not a braced json: a json made from one
// braced element would be that element, not a list of it.
using Lines = std::vector<nlohmann::json>;
nlohmann::json line(std::vector<int> nums, long long money);
// One line for each number from 1 to 80: exactly 20 of them hit, each paying 3.5 times.
Lines every_number_at(long long money);

std::string gzip(const std::string& text);

// A fresh ULID-shaped ticket id, different on every call.
std::string new_ticket_id();

std::string iso(std::chrono::system_clock::time_point instant);
std::chrono::system_clock::time_point parse_instant(const std::string& text);

// Waits until the active round takes bets for at least `margin` more, and returns it.
nlohmann::json wait_for_betting(SimClient& client, std::chrono::milliseconds margin);
// Waits until `round` has been drawn, and returns the latest round then.
nlohmann::json wait_for_draw(SimClient& client, unsigned round);

// The query of a period from `start` to `end`, with the given parameter names.
std::string period_query(const char* start_key, const char* end_key, std::chrono::system_clock::time_point start,
    std::chrono::system_clock::time_point end);
std::string whole_day_query(const char* start_key, const char* end_key);

} // namespace till::backoffice_sim::testing
