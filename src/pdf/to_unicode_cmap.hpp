#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace till::pdf {

// The ToUnicode CMap of a font drawn with two-byte glyph ids (Identity-H): it lets
// readers search and copy the text. Each glyph maps to the character it was chosen for.
std::string to_unicode_cmap(const std::map<char32_t, std::uint16_t>& glyph_of);

} // namespace till::pdf
