#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace till::framework::plugins::store {

// The 32 bytes of a store key. Every copy is wiped when it goes, so the key lives in
// memory no longer than it is used.
class SecretKey {
public:
    static constexpr std::size_t size = 32;

    // A fresh random key.
    static SecretKey random();
    // The key of these bytes; nothing unless there are exactly `size` of them.
    static std::optional<SecretKey> from_bytes(std::span<const unsigned char> bytes);

    SecretKey(const SecretKey& other) = default;
    SecretKey& operator=(const SecretKey& other) = default;
    ~SecretKey();

    std::span<const unsigned char, size> bytes() const { return bytes_; }

private:
    SecretKey() = default;

    std::array<unsigned char, size> bytes_{};
};

} // namespace till::framework::plugins::store
