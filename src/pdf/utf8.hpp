#pragma once

#include <string_view>
#include <vector>

namespace till::pdf {

// The code points of a UTF-8 text; each malformed sequence gives one U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

// The code point that starts at byte `at` (less than the text's size), read the
// same way; `at` moves past it.
char32_t next_code_point(std::string_view text, std::size_t& at);

// The UTF-16 code units of one code point: one, or a surrogate pair.
std::vector<char16_t> utf16_units(char32_t code_point);

} // namespace till::pdf
