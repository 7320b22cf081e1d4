#pragma once

#include <chrono>
#include <string>
#include <string_view>

// How values are spelled in PDF files.
namespace till::pdf::syntax {

// A real number with at most four decimals and no trailing zeros ("12.5", "0", "-3").
std::string number(double value);

// A literal string "(...)": ASCII as it stands with ( ) \ escaped, anything else as
// UTF-16BE with its byte-order mark, which every reader takes for a text string.
std::string text_string(std::string_view utf8);

// A name "/..." with the bytes that a name may not hold written as #xx.
std::string name(std::string_view text);

// A date "D:YYYYMMDDHHmmSS+00'00'", in UTC.
std::string date(std::chrono::system_clock::time_point when);

} // namespace till::pdf::syntax
