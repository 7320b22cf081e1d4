/*
 * Makes store keys either from libsodium's random generator, started first, or from a caller's
 * bytes of exactly the key's size; the destructor wipes every key's bytes with sodium_memzero.
 */
#include "framework/plugins/store/secret_key.hpp"

#include <algorithm>

#include <sodium.h>

#include "framework/plugins/store/store_error.hpp"
#include "handles/sodium_library.hpp"

namespace till::framework::plugins::store {

// The key must fit libsodium's secretbox, so a change of size fails to compile.
static_assert(SecretKey::size == crypto_secretbox_KEYBYTES);

SecretKey SecretKey::random()
{
    if (!handles::ensure_sodium_initialised()) {
        throw StoreError("the store cannot make a key: libsodium did not start");
    }
    SecretKey key;
    randombytes_buf(key.bytes_.data(), key.bytes_.size());
    return key;
}

std::optional<SecretKey> SecretKey::from_bytes(std::span<const unsigned char> bytes)
{
    if (bytes.size() != size) {
        return std::nullopt;
    }
    SecretKey key;
    std::ranges::copy(bytes, key.bytes_.begin());
    return key;
}

SecretKey::~SecretKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

} // namespace till::framework::plugins::store
