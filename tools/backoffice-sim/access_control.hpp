#pragma once

#include <string>
#include <string_view>

#include "records.hpp"
#include "session_tokens.hpp"
#include "user_directory.hpp"

namespace till::backoffice_sim {

struct SignInResult {
    User user;
    std::string access_token;
};

// Sign-in against the user list and the bearer-token check of every other request.
// Safe from any thread.
class AccessControl {
public:
    explicit AccessControl(const UserDirectory& directory) : directory_(directory) { }

    // An inactive operator is signed in as well: the answer tells the till so
    // (`isActive` false) and the token opens nothing else.
    SignInResult sign_in(std::string_view username, std::string_view password);

    // The active operator that an "Authorization: Bearer <token>" header names:
    // 401 without a known token, 403 for an inactive operator.
    const User& operator_of(std::string_view authorization) const;

private:
    const UserDirectory& directory_;
    SessionTokens tokens_;
};

} // namespace till::backoffice_sim
