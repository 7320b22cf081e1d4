/*
 * Spells values the way PDF syntax requires: reals with at most four decimals, literal text
 * strings that fall back to escaped UTF-16BE, names with #-escaped bytes, and UTC date strings.
 * Each function builds its result from its input alone.
 */
#include "pdf/pdf_syntax.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pdf/utf8.hpp"

namespace till::pdf::syntax {

std::string number(double value)
{
    // The value is rounded to four decimals before printing. For example, 12.50004 becomes 12.5,
    // prints as "12.5000" and is trimmed to "12.5".
    const double rounded = std::round(value * 10000.0) / 10000.0;
    // Room for any double written out in full.
    std::array<char, 400> buffer{};
    const auto written = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), rounded == 0.0 ? 0.0 : rounded, std::chars_format::fixed, 4);
    std::string text(buffer.data(), written.ptr);
    // Fixed format with precision 4 always prints a point, so trimming zeros stops there:
    // "100.0000" becomes "100." and then "100".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string text_string(std::string_view utf8)
{
    // A single byte outside printable ASCII, even a tab, sends the whole string to the UTF-16
    // form. An empty input gives "()".
    const bool plain_ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    std::string out = "(";
    if (plain_ascii) {
        for (const char c : utf8) {
            if (c == '(' || c == ')' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + ")";
    }
    const auto put_unit = [&out](char16_t unit) {
        for (const char byte : {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xff)}) {
            std::array<char, 5> octal{};
            // Every byte is written as an octal escape, so no raw byte can close the string or
            // start an escape. For example, "é" comes out as \376\377\000\351.
            std::snprintf(octal.data(), octal.size(), "\\%03o", static_cast<unsigned char>(byte));
            out += octal.data();
        }
    };
    put_unit(0xfeff);
    for (const char32_t code_point : decode_utf8(utf8)) {
        for (const char16_t unit : utf16_units(code_point)) {
            put_unit(unit);
        }
    }
    return out + ")";
}

std::string name(std::string_view text)
{
    constexpr std::string_view delimiters = "()<>[]{}/%#";
    std::string out = "/";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Space, control bytes, bytes from 0x7f up and the delimiters, # included, are escaped, so
        // "A B" becomes "/A#20B".
        if (byte <= 0x20 || byte >= 0x7f || delimiters.find(c) != std::string_view::npos) {
            std::array<char, 4> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "#%02X", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out;
}

std::string date(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto day = floor<days>(seconds);
    const year_month_day ymd{day};
    const hh_mm_ss time{seconds - day};
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "D:%04d%02u%02u%02ld%02ld%02ld+00'00'", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<long>(time.hours().count()),
        static_cast<long>(time.minutes().count()), static_cast<long>(time.seconds().count()));
    return buffer.data();
}

} // namespace till::pdf::syntax
