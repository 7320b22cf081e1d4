/*
 * Decodes UTF-8 into code points and encodes one code point as UTF-16. lead_of reads the first
 * byte of a sequence, next_code_point adds its continuation bytes and checks the result, and
 * decode_utf8 repeats that until the text ends.
 */
#include "pdf/utf8.hpp"

#include <cstdint>

namespace till::pdf {

namespace {

constexpr char32_t replacement = 0xfffd;

struct Lead {
    std::size_t continuation_bytes;
    char32_t bits;
    char32_t smallest; // anything below is an overlong form
};

bool lead_of(std::uint8_t byte, Lead& lead)
{
    if (byte < 0x80) {
        lead = {0, byte, 0};
    } else if ((byte & 0xe0) == 0xc0) {
        // Example: 0xc3 0xa9 gives bits 0x03, then (0x03 << 6) | 0x29 = 0xe9.
        lead = {1, byte & 0x1fu, 0x80};
    } else if ((byte & 0xf0) == 0xe0) {
        lead = {2, byte & 0x0fu, 0x800};
    } else if ((byte & 0xf8) == 0xf0) {
        lead = {3, byte & 0x07u, 0x10000};
    } else {
        return false;
    }
    return true;
}

} // namespace

char32_t next_code_point(std::string_view text, std::size_t& at)
{
    Lead lead{};
    // A stray continuation byte, or a byte from 0xf8 up, costs one byte and one U+FFFD.
    if (!lead_of(static_cast<std::uint8_t>(text[at]), lead)) {
        ++at;
        return replacement;
    }
    std::size_t taken = 1;
    char32_t value = lead.bits;
    // A byte that is not a continuation byte ends the loop without being consumed, so a cut-off
    // sequence gives one U+FFFD and that byte is read next as a new lead.
    while (taken <= lead.continuation_bytes && at + taken < text.size()
        && (static_cast<std::uint8_t>(text[at + taken]) & 0xc0) == 0x80) {
        value = (value << 6) | (static_cast<std::uint8_t>(text[at + taken]) & 0x3fu);
        ++taken;
    }
    const bool complete = taken == lead.continuation_bytes + 1;
    // This rejects overlong forms such as 0xc0 0x80 (value 0, below 0x80), values above 0x10ffff
    // from leads 0xf4 to 0xf7, and surrogates.
    const bool valid = complete && value >= lead.smallest && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
    at += taken;
    return valid ? value : replacement;
}

std::vector<char32_t> decode_utf8(std::string_view text)
{
    std::vector<char32_t> code_points;
    code_points.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        code_points.push_back(next_code_point(text, at));
    }
    return code_points;
}

std::vector<char16_t> utf16_units(char32_t code_point)
{
    if (code_point < 0x10000) {
        return {static_cast<char16_t>(code_point)};
    }
    const char32_t offset = code_point - 0x10000;
    // Example: U+1F600 has offset 0xf600, which gives 0xd83d (0xd800 + 0x3d) and 0xdc00 + 0x200 =
    // 0xde00.
    return {static_cast<char16_t>(0xd800 + (offset >> 10)), static_cast<char16_t>(0xdc00 + (offset & 0x3ff))};
}

} // namespace till::pdf
