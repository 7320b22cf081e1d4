#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace till::backoffice_sim {

// Failures the till's tests ask the service for, set by command-line flags.
struct FaultSettings {
    std::chrono::milliseconds delay{0};
    bool fail_with_json = false;       // 500 with an envelope
    bool fail_without_json = false;    // 500 with a plain-text body
    bool wrong_code = false;           // successful answers carry a code no caller expects
    bool unauthorized = false;         // 401 for every request
    bool unusable_sale_answer = false; // sales and repeats are made, but their answer's fields are of the wrong kind
    std::string path_prefix;           // only paths under /v1/ starting with this; empty: all
};

class FaultInjection {
public:
    explicit FaultInjection(FaultSettings settings) : settings_(std::move(settings)) { }

    // Waits the set delay, then answers in the service's place when a failure is
    // set for this path; true when it has answered.
    bool answer_instead(std::string_view path, httplib::Response& response) const;

    // The code and message a successful answer goes out with.
    struct EnvelopeHead {
        int code;
        std::string message;
    };
    EnvelopeHead success_head(std::string_view path, EnvelopeHead head) const;

    // The data an accepted sale or repeat goes out with: `cupon` a number, `round` a
    // text and `bets` null when that fault is set.
    nlohmann::json sale_data(std::string_view path, nlohmann::json data) const;

private:
    bool applies_to(std::string_view path) const;

    FaultSettings settings_;
};

} // namespace till::backoffice_sim
