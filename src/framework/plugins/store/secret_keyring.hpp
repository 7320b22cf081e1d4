#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/plugins/store/secret_key.hpp"

namespace till::framework::plugins::store {

// The user's Secret Service (the desktop keyring) as far as the store key needs it:
// the one seam between the store and the keyring. Neither call throws: a keyring
// that does not answer is one the store does without.
class SecretKeyring {
public:
    SecretKeyring() = default;
    SecretKeyring(const SecretKeyring&) = delete;
    SecretKeyring& operator=(const SecretKeyring&) = delete;
    virtual ~SecretKeyring() = default;

    // The store key kept for the application; nothing when none is kept or no
    // Secret Service answers.
    virtual std::optional<SecretKey> find_key() = 0;

    // Keeps the store key for the application in place of any before it; false
    // when no Secret Service took it.
    virtual bool keep_key(const SecretKey& key) = 0;
};

// The Secret Service of the user's session bus, through libsecret: the key is an
// item of the default collection, found by the application's identifier. Safe to
// use from any thread; every call waits for the service's answer.
std::unique_ptr<SecretKeyring> make_secret_service_keyring(std::string application_id);

} // namespace till::framework::plugins::store
