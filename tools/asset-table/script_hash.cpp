/*
 * Builds a content-security-policy hash source with libsodium: the SHA-256 of the script's bytes,
 * in standard base64 with padding, wrapped as 'sha256-...'.
 */
#include "script_hash.hpp"

#include <array>
#include <stdexcept>

#include <sodium.h>

namespace till::asset_table {

std::string script_hash(std::string_view contents)
{
    // sodium_init may be called again and again, and it returns 1 once it is already set up, so
    // only a negative result is a failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(contents.data()), contents.size());
    // The size counts the terminating NUL that the std::string below stops at: a 32-byte digest
    // takes 44 characters plus the NUL.
    std::array<char, sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)> base64{};
    sodium_bin2base64(base64.data(), base64.size(), digest.data(), digest.size(), sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64.data()) + "'";
}

} // namespace till::asset_table
