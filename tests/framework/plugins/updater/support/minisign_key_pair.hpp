#pragma once

#include <filesystem>
#include <string>

namespace till::framework::plugins::updater::testing {

// A key pair made with the minisign tool, without a password, in `folder`.
class MinisignKeyPair {
public:
    MinisignKeyPair(const std::filesystem::path& folder, const std::string& name);

    const std::filesystem::path& secret_key_file() const { return secret_key_; }
    // The base64 text of the public key file, as the updater's settings hold it.
    std::string public_key_base64() const;
    // The base64 text of minisign's signature file for `file`: prehashed, or in
    // the legacy form when asked; the trusted comment is "package <file name>"
    // unless given.
    std::string sign(
        const std::filesystem::path& file, bool legacy = false, const std::string& trusted_comment = {}) const;

private:
    std::filesystem::path public_key_;
    std::filesystem::path secret_key_;
};

// Signature file texts changed in one place, to show what the updater refuses.
namespace signature_file {
// Replaces the key id in the signature line by the one in `key_base64`.
std::string with_key_id_of(const std::string& signature_base64, const std::string& key_base64);
std::string with_trusted_comment(const std::string& signature_base64, const std::string& comment);
std::string with_algorithm(const std::string& signature_base64, const std::string& algorithm);
} // namespace signature_file

} // namespace till::framework::plugins::updater::testing
