#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/plugins/store/secret_key.hpp"
#include "framework/plugins/store/secret_keyring.hpp"

namespace till::framework::plugins::store {

// The user's store key: kept in the Secret Service where one answers, else in a key
// file of mode 0600 in the data folder. Seals made in a run without the Secret
// Service still open in a run with it, and the other way round as long as both
// keys are there: every key of the user is tried. Safe to use from any thread.
class StoreKeyKeeper {
public:
    StoreKeyKeeper(std::filesystem::path key_file, std::unique_ptr<SecretKeyring> keyring);

    // The key new seals are made under, chosen once per run: the keyring's, else the
    // key file's, else a new key kept in the keyring or, failing that, in the key
    // file. A key file that is not a key is kept aside for the new one. Throws
    // StoreError when no key can be kept.
    SecretKey sealing_key();

    // Every key of the user that a stored seal may have been made under, the
    // keyring's first; none when the user has no key yet.
    std::vector<SecretKey> opening_keys();

private:
    std::optional<SecretKey> keyring_key();
    std::optional<SecretKey> file_key();
    SecretKey new_key();

    const std::filesystem::path key_file_;
    const std::unique_ptr<SecretKeyring> keyring_;
    std::mutex mutex_;
    std::optional<SecretKey> keyring_key_;
    std::optional<SecretKey> file_key_;
    std::optional<SecretKey> sealing_key_;
};

} // namespace till::framework::plugins::store
