#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace till::backoffice_sim {

// Bearer tokens handed out at sign-in: 256 random bits each, valid for as long as
// the simulator runs. Safe from any thread.
class SessionTokens {
public:
    std::string issue(const std::string& user_id);

    // The user a token was issued to, or nothing for an unknown token.
    std::optional<std::string> user_of(std::string_view token) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> user_by_token_;
};

} // namespace till::backoffice_sim
