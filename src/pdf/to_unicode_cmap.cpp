/*
 * Writes the ToUnicode CMap that a PDF reader uses to turn two-byte glyph codes back into text.
 * The character-to-glyph map is inverted. It is then written as bfchar blocks, in ascending glyph
 * order, between a fixed header and trailer.
 */
#include "pdf/to_unicode_cmap.hpp"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "pdf/utf8.hpp"

namespace till::pdf {

namespace {

// A CMap may hold at most 100 entries in one bfchar block.
constexpr std::size_t entries_per_block = 100;

std::string hex4(unsigned value)
{
    std::array<char, 5> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04X", value & 0xffffu);
    return buffer.data();
}

} // namespace

std::string to_unicode_cmap(const std::map<char32_t, std::uint16_t>& glyph_of)
{
    // Several characters may share a glyph; the first one stands for it.
    std::map<std::uint16_t, char32_t> character_of;
    for (const auto& [character, glyph] : glyph_of) {
        // emplace never replaces an entry, and the input is walked in ascending code point order,
        // so the lowest code point for a glyph wins.
        character_of.emplace(glyph, character);
    }
    const std::vector<std::pair<std::uint16_t, char32_t>> entries(character_of.begin(), character_of.end());

    std::string cmap = "/CIDInit /ProcSet findresource begin\n"
                       "12 dict begin\n"
                       "begincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n"
                       "/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // 250 glyphs give blocks of 100, 100 and 50. An empty map gives no block, only the header and
    // trailer.
    for (std::size_t start = 0; start < entries.size(); start += entries_per_block) {
        const std::size_t count = std::min(entries_per_block, entries.size() - start);
        cmap += std::to_string(count) + " beginbfchar\n";
        for (std::size_t i = start; i < start + count; ++i) {
            cmap += "<" + hex4(entries[i].first) + "> <";
            // The destination is the character's UTF-16 code units, each written as four hex
            // digits and run together.
            for (const char16_t unit : utf16_units(entries[i].second)) {
                cmap += hex4(unit);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\n"
            "CMapName currentdict /CMap defineresource pop\n"
            "end\nend\n";
    return cmap;
}

} // namespace till::pdf
