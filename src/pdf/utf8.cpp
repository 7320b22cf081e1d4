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

bool lead_of(std::uint8_t byte, Lead& lead) {
    if (byte < 0x80) {
        lead = {0, byte, 0};
    } else if ((byte & 0xe0) == 0xc0) {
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

std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> code_points;
    code_points.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        Lead lead{};
        if (!lead_of(static_cast<std::uint8_t>(text[i]), lead)) {
            code_points.push_back(replacement);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        char32_t value = lead.bits;
        while (taken <= lead.continuation_bytes && i + taken < text.size() &&
               (static_cast<std::uint8_t>(text[i + taken]) & 0xc0) == 0x80) {
            value = (value << 6) | (static_cast<std::uint8_t>(text[i + taken]) & 0x3fu);
            ++taken;
        }
        const bool complete = taken == lead.continuation_bytes + 1;
        const bool valid = complete && value >= lead.smallest && value <= 0x10ffff &&
                           (value < 0xd800 || value > 0xdfff);
        code_points.push_back(valid ? value : replacement);
        i += taken;
    }
    return code_points;
}

std::vector<char16_t> utf16_units(char32_t code_point) {
    if (code_point < 0x10000) {
        return {static_cast<char16_t>(code_point)};
    }
    const char32_t offset = code_point - 0x10000;
    return {static_cast<char16_t>(0xd800 + (offset >> 10)),
            static_cast<char16_t>(0xdc00 + (offset & 0x3ff))};
}

} // namespace till::pdf
