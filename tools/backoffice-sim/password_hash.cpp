/*
 * Hashes passwords into libsodium's self-describing text form and checks a password against such a
 * text, calling ensure_sodium() before each use of the library.
 */
#include "password_hash.hpp"

#include <stdexcept>

#include <sodium.h>

#include "sodium_init.hpp"

namespace till::backoffice_sim {

std::string hash_password(std::string_view password)
{
    ensure_sodium();
    std::string hash(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        throw std::runtime_error("out of memory while hashing the password");
    }
    // The library writes a NUL-terminated text into the fixed-size buffer, so cutting at the first
    // NUL drops the unused padding.
    hash.resize(hash.find('\0'));
    return hash;
}

bool password_matches(std::string_view password, const std::string& stored_hash)
{
    ensure_sodium();
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace till::backoffice_sim
