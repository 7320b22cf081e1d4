#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace till::framework::plugins::updater {

// A minisign public key, and the check of a package's minisign signature against it.
// Only prehashed signatures ("ED": Ed25519 over the BLAKE2b-512 digest of the file)
// are accepted; the trusted comment must carry a valid global signature.
class MinisignKey {
public:
    // Reads the standard base64 text of a two-line public key file (a comment line,
    // then the key line). Throws UpdaterError.
    static MinisignKey from_base64_key_file(std::string_view base64_text);

    // The key id as minisign prints it: upper-case hex digits, no leading zeros.
    std::string key_id_text() const;

    // Throws UpdaterError saying why, unless `signature_base64` (the standard base64
    // text of a minisign signature file) is this key's valid signature of `data`.
    // Gives the trusted comment, which the key has then signed too.
    std::string verify(std::span<const std::uint8_t> data, std::string_view signature_base64) const;

private:
    using KeyId = std::array<std::uint8_t, 8>;
    static std::string key_id_text(const KeyId& id);

    KeyId key_id_{};
    std::array<std::uint8_t, 32> public_key_{};
};

} // namespace till::framework::plugins::updater
