#pragma once

#include <string>
#include <string_view>

namespace till::backoffice_sim {

// Salted, memory-hard password hashes (libsodium's crypto_pwhash_str, Argon2id):
// the data file keeps only these, never a password. Safe from any thread.

std::string hash_password(std::string_view password);

bool password_matches(std::string_view password, const std::string& stored_hash);

} // namespace till::backoffice_sim
