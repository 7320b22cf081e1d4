#pragma once

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace till::plugins::store {

// Seals store values (the bearer token) so they are not clear text in the store
// file, yet every window and every later run of the application for this user can
// open them: libsodium's secretbox (XSalsa20-Poly1305) under a random key kept in a
// key file of mode 0600 in the same per-user folder. The key is made on the first
// seal. Safe to use from any thread.
class TokenProtector {
public:
    explicit TokenProtector(std::filesystem::path key_file);
    TokenProtector(const TokenProtector&) = delete;
    TokenProtector& operator=(const TokenProtector&) = delete;
    ~TokenProtector();

    // A text that holds the value sealed with a fresh nonce.
    std::string seal(const nlohmann::json& value) const;

    // The value back. Throws StoreError when the text was not sealed with this
    // user's key or was changed since.
    nlohmann::json open(std::string_view sealed) const;

    const std::filesystem::path& key_file() const { return key_file_; }

private:
    using Key = std::array<unsigned char, 32>;

    const Key& key(bool create) const;

    std::filesystem::path key_file_;
    mutable std::mutex mutex_;
    mutable std::optional<Key> key_;
};

} // namespace till::plugins::store
