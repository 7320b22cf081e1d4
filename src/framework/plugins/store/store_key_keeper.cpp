/*
 * Finds, caches and makes the user's store key. sealing_key settles on one key per run by trying
 * the keyring, then the key file, then a new key. opening_keys gathers whichever of the keyring's
 * and the key file's keys exist, so a seal made under either one still opens. Both public methods
 * take the mutex, and the private helpers are called only from them, so the cached optionals are
 * filled under the lock. A key once found stays cached, while a missing one is looked up again on
 * the next call.
 */
#include "framework/plugins/store/store_key_keeper.hpp"

#include <span>
#include <string>
#include <string_view>

#include <sodium.h>

#include "framework/plugins/store/damaged_file.hpp"
#include "framework/plugins/store/private_file.hpp"
#include "framework/plugins/store/store_error.hpp"

namespace till::framework::plugins::store {
namespace {

// Views the bytes of a text without copying them, for SecretKey::from_bytes.
std::span<const unsigned char> as_bytes(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Views raw key bytes as text, so create_private_file can write them unchanged.
std::string_view as_text(std::span<const unsigned char> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

StoreKeyKeeper::StoreKeyKeeper(std::filesystem::path key_file, std::unique_ptr<SecretKeyring> keyring)
    : key_file_(std::move(key_file)),
      keyring_(std::move(keyring))
{
}

// An absent keyring key is asked for again on every call, so a key that another run keeps later is
// still found.
std::optional<SecretKey> StoreKeyKeeper::keyring_key()
{
    if (!keyring_key_) {
        keyring_key_ = keyring_->find_key();
    }
    return keyring_key_;
}

// A missing file gives nothing and stays missing. A file that fails to read as damaged, or whose
// bytes SecretKey::from_bytes rejects, is set aside and gives nothing, which frees the path for
// new_key.
std::optional<SecretKey> StoreKeyKeeper::file_key()
{
    if (file_key_) {
        return file_key_;
    }
    try {
        auto stored = read_private_file(key_file_);
        if (!stored) {
            return std::nullopt;
        }
        file_key_ = SecretKey::from_bytes(as_bytes(*stored));
        // Clears the key bytes from the read buffer once the key is built, whether or not they
        // formed a key.
        sodium_memzero(stored->data(), stored->size());
        if (!file_key_) {
            throw DamagedFileError("the store key file " + key_file_.string() + " does not hold a key");
        }
    } catch (const DamagedFileError&) {
        // Nothing can be opened with it; it is kept for whoever looks into the matter,
        // and its name is free for a new key.
        keep_damaged_file_aside(key_file_);
    }
    return file_key_;
}

// Tries the keyring first and falls back to the key file. create_private_file returning false
// means the file was not made by this call.
SecretKey StoreKeyKeeper::new_key()
{
    const auto fresh = SecretKey::random();
    if (keyring_->keep_key(fresh)) {
        // What the keyring holds counts, should another run have kept its key as well.
        keyring_key_ = keyring_->find_key();
        if (keyring_key_) {
            return *keyring_key_;
        }
    }
    if (create_private_file(key_file_, as_text(fresh.bytes()))) {
        file_key_ = fresh;
        return fresh;
    }
    // Another run of the same user made the key file first; theirs counts.
    if (auto theirs = file_key()) {
        return *theirs;
    }
    throw StoreError("the store key file " + key_file_.string() + " cannot be made");
}

// Cached for the run, so every seal of the run uses the same key even if the keyring's contents
// change later.
SecretKey StoreKeyKeeper::sealing_key()
{
    const std::scoped_lock lock(mutex_);
    if (!sealing_key_) {
        if (auto kept = keyring_key()) {
            sealing_key_ = std::move(kept);
        } else if (auto stored = file_key()) {
            sealing_key_ = std::move(stored);
        } else {
            sealing_key_ = new_key();
        }
    }
    return *sealing_key_;
}

// The keyring's key comes first, so it is tried first when opening a seal.
std::vector<SecretKey> StoreKeyKeeper::opening_keys()
{
    const std::scoped_lock lock(mutex_);
    std::vector<SecretKey> keys;
    for (const auto& key : {keyring_key(), file_key()}) {
        if (key) {
            keys.push_back(*key);
        }
    }
    return keys;
}

} // namespace till::framework::plugins::store
