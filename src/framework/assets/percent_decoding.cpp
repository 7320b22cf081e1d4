/*
 * Percent-decodes text into raw bytes in one pass, then copies those bytes out as UTF-8, writing
 * U+FFFD for each lead byte with no valid shape and each sequence cut short.
 */
#include "framework/assets/percent_decoding.hpp"

#include <cstdint>
#include <optional>

namespace till::framework::assets {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

std::optional<unsigned> hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

std::string percent_decode(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The check i + 2 < size keeps both digit reads in range; "%4" at the end and "%zz" are
        // copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hex_digit(text[i + 1]);
            const auto low = hex_digit(text[i + 2]);
            if (high && low) {
                bytes.push_back(static_cast<char>(*high << 4 | *low));
                // Decoded bytes are not read again, so "%2541" gives "%41", not "A".
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

// The bounds of the second byte of a sequence depend on its first byte (Unicode
// table 3-7): they rule out overlong forms, surrogates and code points past U+10FFFF.
struct SequenceShape {
    std::size_t length;
    std::uint8_t second_low;
    std::uint8_t second_high;
};

std::optional<SequenceShape> shape_of(std::uint8_t lead)
{
    // C0, C1 and F5 to FF never start a sequence, nor does a lone continuation byte 80 to BF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return SequenceShape{2, 0x80, 0xBF};
    if (lead == 0xE0)
        return SequenceShape{3, 0xA0, 0xBF};
    if (lead >= 0xE1 && lead <= 0xEC)
        return SequenceShape{3, 0x80, 0xBF};
    // For ED the second byte stops at 9F, which keeps the surrogates U+D800 to U+DFFF out.
    if (lead == 0xED)
        return SequenceShape{3, 0x80, 0x9F};
    if (lead >= 0xEE && lead <= 0xEF)
        return SequenceShape{3, 0x80, 0xBF};
    if (lead == 0xF0)
        return SequenceShape{4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return SequenceShape{4, 0x80, 0xBF};
    if (lead == 0xF4)
        return SequenceShape{4, 0x80, 0x8F};
    return std::nullopt;
}

std::string replace_invalid_utf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(bytes[i]);
            ++i;
            continue;
        }
        const auto shape = shape_of(lead);
        if (!shape) {
            text.append(replacement_character);
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a sequence cut short is replaced
        // as a whole, and the byte that broke it is read afresh.
        std::size_t taken = 1;
        // Bytes E2 82 41: 82 fits as the second byte, 41 does not, so taken is 2, one U+FFFD is
        // written and "A" is read next.
        while (taken < shape->length && i + taken < bytes.size()) {
            const auto next = static_cast<std::uint8_t>(bytes[i + taken]);
            const auto low = taken == 1 ? shape->second_low : std::uint8_t{0x80};
            const auto high = taken == 1 ? shape->second_high : std::uint8_t{0xBF};
            if (next < low || next > high) {
                break;
            }
            ++taken;
        }
        if (taken == shape->length) {
            text.append(bytes.substr(i, taken));
        } else {
            text.append(replacement_character);
        }
        // Advancing by taken rather than by the full length makes ED A0 80 give three
        // replacements: ED alone, then A0 and 80 as stray continuations.
        i += taken;
    }
    return text;
}

} // namespace

std::string percent_decode_utf8(std::string_view text) { return replace_invalid_utf8(percent_decode(text)); }

} // namespace till::framework::assets
