#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "framework/plugins/store/secret_keyring.hpp"
#include "framework/plugins/store/store_key_keeper.hpp"

namespace till::framework::plugins::store {

// Seals store values (the bearer token) so they are not clear text in the store
// file, yet every window and every later run of the application for this user can
// open them: libsodium's secretbox (XSalsa20-Poly1305) under the user's store key
// (see StoreKeyKeeper), made on the first seal. Safe to use from any thread.
class TokenProtector {
public:
    TokenProtector(std::filesystem::path key_file, std::unique_ptr<SecretKeyring> keyring);

    // A text that holds the value sealed with a fresh nonce. Throws StoreError when
    // no key can be had.
    std::string seal(const nlohmann::json& value) const;

    // The value back; nothing when the text was not sealed under a key of this user
    // or was changed since. Throws StoreError when the keys cannot be looked up.
    std::optional<nlohmann::json> open(std::string_view sealed) const;

private:
    // Looking keys up, and making the first, changes what the keeper knows but no seal.
    mutable StoreKeyKeeper keys_;
};

} // namespace till::framework::plugins::store
