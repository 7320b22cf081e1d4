/*
 * Draws uniform integers from libsodium and builds hexadecimal and decimal texts from them, one
 * value at a time.
 */
#include "secure_random.hpp"

#include <limits>

#include <sodium.h>

#include "sodium_init.hpp"

namespace till::backoffice_sim {

std::uint64_t random_below(std::uint64_t bound)
{
    ensure_sodium();
    // randombytes_uniform already avoids modulo bias for 32-bit bounds, so only wider bounds need
    // the loop below.
    if (bound <= std::numeric_limits<std::uint32_t>::max()) {
        return randombytes_uniform(static_cast<std::uint32_t>(bound));
    }
    // Rejection sampling keeps wide ranges uniform: values in the last, partial
    // stretch of the 64-bit range are drawn again.
    const std::uint64_t limit
        = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
    std::uint64_t value = 0;
    do {
        randombytes_buf(&value, sizeof value);
    } while (value >= limit);
    // Below limit the values split into equal runs for each remainder, so value % bound is
    // uniform.
    return value % bound;
}

std::string random_hex(std::size_t bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        // Each byte yields two digits, high nibble first: 0xa7 gives "a7".
        const auto byte = random_below(256);
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

std::string random_digits(std::size_t count)
{
    std::string text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>('0' + random_below(10));
    }
    return text;
}

} // namespace till::backoffice_sim
