#include "framework/plugins/store/token_protector.hpp"

#include <vector>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "framework/plugins/store/private_file.hpp"
#include "framework/plugins/store/store_error.hpp"

namespace till::plugins::store {
namespace {

// Marks the format, so that a later change of cipher can tell old texts apart.
constexpr std::string_view sealed_prefix = "secretbox:";
static_assert(crypto_secretbox_KEYBYTES == 32);

void ensure_sodium() {
    if (sodium_init() < 0) {
        throw StoreError("the store cannot protect its values: libsodium did not start");
    }
}

std::string to_base64(const std::vector<unsigned char>& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating NUL
    return text;
}

std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

} // namespace

TokenProtector::TokenProtector(std::filesystem::path key_file) : key_file_(std::move(key_file)) { ensure_sodium(); }

TokenProtector::~TokenProtector() {
    if (key_) {
        sodium_memzero(key_->data(), key_->size());
    }
}

const TokenProtector::Key& TokenProtector::key(bool create) const {
    const std::scoped_lock lock(mutex_);
    if (key_) {
        return *key_;
    }
    auto stored = read_private_file(key_file_);
    if (!stored && create) {
        Key fresh{};
        randombytes_buf(fresh.data(), fresh.size());
        const std::string_view bytes(reinterpret_cast<const char*>(fresh.data()), fresh.size());
        // Another process of the same user may have made the key first; then theirs counts.
        if (!create_private_file(key_file_, bytes)) {
            stored = read_private_file(key_file_);
        } else {
            key_ = fresh;
        }
        sodium_memzero(fresh.data(), fresh.size());
    }
    if (!key_) {
        if (!stored) {
            throw StoreError("the store key file " + key_file_.string() + " is missing");
        }
        if (stored->size() != Key{}.size()) {
            sodium_memzero(stored->data(), stored->size());
            throw StoreError("the store key file " + key_file_.string() + " is damaged");
        }
        key_.emplace();
        std::copy(stored->begin(), stored->end(), key_->begin());
        sodium_memzero(stored->data(), stored->size());
    }
    return *key_;
}

std::string TokenProtector::seal(const nlohmann::json& value) const {
    const auto& secret = key(true);
    const std::string plain = value.dump();
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, secret.data());
    return std::string(sealed_prefix) + to_base64(box);
}

nlohmann::json TokenProtector::open(std::string_view sealed) const {
    const auto not_sealed = [] { return StoreError("a protected store value is damaged"); };
    if (!sealed.starts_with(sealed_prefix)) {
        throw not_sealed();
    }
    const auto box = from_base64(sealed.substr(sealed_prefix.size()));
    if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        throw not_sealed();
    }
    const auto& secret = key(false);
    const unsigned char* nonce = box->data();
    const auto cipher_size = box->size() - crypto_secretbox_NONCEBYTES;
    std::string plain(cipher_size - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   cipher_size, nonce, secret.data()) != 0) {
        throw StoreError("a protected store value cannot be opened with this user's store key " +
                         key_file_.string());
    }
    auto value = nlohmann::json::parse(plain, nullptr, false);
    sodium_memzero(plain.data(), plain.size());
    if (value.is_discarded()) {
        throw not_sealed();
    }
    return value;
}

} // namespace till::plugins::store
