#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The texts of a keno ticket that follow fixed rules.
namespace till::pdf::games {

// The amount truncated toward zero to a whole number (held to the 64-bit range;
// not-a-number gives 0), "." before every group of three digits: -1234.5 gives "-1.234".
std::string format_money(double amount);

// The shortest decimal that reads back as the same value, never in exponent form:
// "3.5", "10000".
std::string format_multiplier(double multiplier);

// "dd.mm.YYYY, HH:MM:SS" in UTC; fractions of a second are dropped.
std::string format_ticket_date(std::chrono::sys_time<std::chrono::nanoseconds> when);

// Where a centred text of `byte_length` UTF-8 bytes starts on a page `page_width`
// mm wide: each byte is taken as 4 points wide, and the text stays 5 mm in.
double centred_text_x(double page_width, std::size_t byte_length);

} // namespace till::pdf::games
