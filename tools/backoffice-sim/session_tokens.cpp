/*
 * Maps each issued token to its user under one mutex, and tokens are never removed.
 */
#include "session_tokens.hpp"

#include "secure_random.hpp"

namespace till::backoffice_sim {

std::string SessionTokens::issue(const std::string& user_id)
{
    // The 32 random bytes are drawn before the lock is taken, so only the map update waits on the
    // mutex.
    std::string token = random_hex(32);
    const std::scoped_lock lock(mutex_);
    user_by_token_.insert_or_assign(token, user_id);
    return token;
}

std::optional<std::string> SessionTokens::user_of(std::string_view token) const
{
    const std::scoped_lock lock(mutex_);
    const auto found = user_by_token_.find(std::string{token});
    if (found == user_by_token_.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace till::backoffice_sim
