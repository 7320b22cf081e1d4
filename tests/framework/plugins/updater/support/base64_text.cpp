/*
 * Converts between bytes and standard padded base64 text with libsodium, for building and taking
 * apart key and signature files in tests.
 */
#include "support/base64_text.hpp"

#include <stdexcept>

#include <sodium.h>

namespace till::framework::plugins::updater::testing {

std::string base64_encode(std::string_view bytes)
{
    // The length libsodium reports includes room for a terminating NUL, which is removed after
    // encoding.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
        sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating NUL
    return text;
}

std::string base64_decode(std::string_view text)
{
    // Decoded data is never longer than its text, so text.size() bytes are enough, and length
    // receives the real size.
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    // No characters are ignored and no end pointer is given, so the whole text must be valid
    // base64; a newline anywhere makes decoding fail.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
            nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        throw std::runtime_error("not base64");
    bytes.resize(length);
    return bytes;
}

} // namespace till::framework::plugins::updater::testing
