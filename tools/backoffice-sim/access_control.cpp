/*
 * Signs users in by checking the password against the stored hash and issuing a token, and maps an
 * Authorization header back to the active user it belongs to. A bad credential or token throws
 * unauthorized, and a known but inactive user throws forbidden.
 */
#include "access_control.hpp"

#include <algorithm>
#include <cctype>

#include "api_error.hpp"
#include "password_hash.hpp"

namespace till::backoffice_sim {

namespace {

// Matches "bearer " in any letter case and needs at least one character after the space, so
// "Bearer " alone fails.
bool starts_with_bearer(std::string_view header)
{
    constexpr std::string_view scheme = "bearer ";
    return header.size() > scheme.size()
        && std::equal(scheme.begin(), scheme.end(), header.begin(),
            [](char expected, char given) { return expected == std::tolower(static_cast<unsigned char>(given)); });
}

} // namespace

SignInResult AccessControl::sign_in(std::string_view username, std::string_view password)
{
    const Account* account = directory_.find_by_username(username);
    // An unknown user and a wrong password give the same message.
    if (account == nullptr || !password_matches(password, account->password_hash)) {
        throw unauthorized("Usuario o contraseña incorrectos");
    }
    return {account->user, tokens_.issue(account->user.user_id)};
}

const User& AccessControl::operator_of(std::string_view authorization) const
{
    if (!starts_with_bearer(authorization)) {
        throw unauthorized("Se requiere un token de acceso");
    }
    // "Bearer " in any casing is seven characters long, so the token starts at the same place.
    const auto user_id = tokens_.user_of(authorization.substr(std::string_view{"Bearer "}.size()));
    // An unknown token and a token whose user is no longer found both end as an invalid token.
    const User* user = user_id ? directory_.find_by_id(*user_id) : nullptr;
    if (user == nullptr) {
        throw unauthorized("Token de acceso inválido");
    }
    // Being inactive is checked only once the token has proved valid.
    if (!user->is_active) {
        throw forbidden("Usuario inactivo");
    }
    return *user;
}

} // namespace till::backoffice_sim
