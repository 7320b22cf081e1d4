/*
 * Seals JSON values with libsodium's secretbox and opens them again. seal serialises the value,
 * encrypts it under the keeper's sealing key with a random nonce, and returns the prefix followed
 * by the Base64 of nonce plus ciphertext. open undoes these steps and tries each opening key until
 * one authenticates. The constructor starts libsodium, so it is running before any seal or open.
 */
#include "framework/plugins/store/token_protector.hpp"

#include <vector>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "framework/plugins/store/store_error.hpp"
#include "handles/sodium_library.hpp"

namespace till::framework::plugins::store {
namespace {

// Marks the format, so that a later change of cipher can tell old texts apart.
constexpr std::string_view sealed_prefix = "secretbox:";

void ensure_sodium()
{
    if (!handles::ensure_sodium_initialised()) {
        throw StoreError("the store cannot protect its values: libsodium did not start");
    }
}

// sodium_base64_ENCODED_LEN counts the trailing NUL. For example, 45 bytes give 60 characters plus
// the NUL, which makes 61, and the pop leaves 60.
std::string to_base64(const std::vector<unsigned char>& bytes)
{
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating NUL
    return text;
}

// Decoded data is always shorter than its Base64 text, so a buffer of text.size() is enough. No
// characters are marked as ignorable, so whitespace or any stray character makes decoding fail.
std::optional<std::vector<unsigned char>> from_base64(std::string_view text)
{
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
            sodium_base64_VARIANT_ORIGINAL)
        != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

} // namespace

TokenProtector::TokenProtector(std::filesystem::path key_file, std::unique_ptr<SecretKeyring> keyring)
    : keys_(std::move(key_file), std::move(keyring))
{
    ensure_sodium();
}

std::string TokenProtector::seal(const nlohmann::json& value) const
{
    const auto key = keys_.sealing_key();
    std::string plain = value.dump();
    // Layout is a 24-byte nonce, then the 16-byte MAC and the ciphertext, which is as long as the
    // plain text. For example, the string "abc" dumps to 5 bytes, giving a 45-byte box.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
        plain.size(), nonce, key.bytes().data());
    // The JSON text of the secret is cleared once it has been encrypted.
    sodium_memzero(plain.data(), plain.size());
    return std::string(sealed_prefix) + to_base64(box);
}

std::optional<nlohmann::json> TokenProtector::open(std::string_view sealed) const
{
    if (!sealed.starts_with(sealed_prefix)) {
        return std::nullopt;
    }
    const auto box = from_base64(sealed.substr(sealed_prefix.size()));
    // A box shorter than nonce plus MAC (40 bytes) cannot hold any seal.
    if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    const unsigned char* nonce = box->data();
    const auto cipher_size = box->size() - crypto_secretbox_NONCEBYTES;
    std::string plain(cipher_size - crypto_secretbox_MACBYTES, '\0');
    // A key that fails authentication, because it is the wrong key or the text was changed, just
    // moves the loop on to the next key. When no key is found, the loop does not run and open
    // gives nothing.
    for (const auto& key : keys_.opening_keys()) {
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                nonce + crypto_secretbox_NONCEBYTES, cipher_size, nonce, key.bytes().data())
            == 0) {
            auto value = nlohmann::json::parse(plain, nullptr, false);
            sodium_memzero(plain.data(), plain.size());
            // The text decrypted and authenticated but is not JSON, so nothing is returned.
            if (value.is_discarded()) {
                return std::nullopt;
            }
            return value;
        }
    }
    return std::nullopt;
}

} // namespace till::framework::plugins::store
