/*
 * Turns ticket values into the strings printed on a keno ticket: money with dot-grouped thousands,
 * multipliers as plain decimals, a UTC timestamp, and the left x coordinate that centres a line of
 * text. The functions work independently of each other. Only format_money uses the saturating
 * conversion, and only centred_text_x uses the two width constants.
 */
#include "pdf/games/keno4min_texts.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace till::pdf::games {

namespace {

// Four points in millimetres (4 × 25.4 / 72), the width assumed for each byte of text.
constexpr double millimetres_per_byte = 1.411111;
// Millimetres that centred_text_x keeps free at each page edge.
constexpr double side_margin = 5;

std::int64_t saturating_truncate(double amount)
{
    // NaN fails every comparison below and cannot be cast, so it is caught first.
    if (std::isnan(amount)) {
        return 0;
    }
    // 2^63 is the first double above the range; -2^63 itself is inside it.
    constexpr double two_to_63 = 9223372036854775808.0;
    if (amount >= two_to_63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (amount <= -two_to_63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(amount);
}

} // namespace

std::string format_money(double amount)
{
    const std::int64_t whole = saturating_truncate(amount);
    // The magnitude as unsigned, since -2^63 has no signed opposite.
    const std::uint64_t magnitude
        = whole < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    const std::string digits = std::to_string(magnitude);
    std::string text = whole < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes where the number of digits still to come is a multiple of three. 1000000 has
        // seven digits, so dots go before index 1 and index 4, giving "1.000.000".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += '.';
        }
        text += digits[i];
    }
    return text;
}

std::string format_multiplier(double multiplier)
{
    // Room for any double written out in full.
    std::array<char, 400> buffer{};
    const auto written
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), multiplier, std::chars_format::fixed);
    return {buffer.data(), written.ptr};
}

std::string format_ticket_date(std::chrono::sys_time<std::chrono::nanoseconds> when)
{
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02u.%02u.%04d, %02ld:%02ld:%02ld", static_cast<unsigned>(date.day()),
        static_cast<unsigned>(date.month()), static_cast<int>(date.year()), static_cast<long>(time.hours().count()),
        static_cast<long>(time.minutes().count()), static_cast<long>(time.seconds().count()));
    return buffer.data();
}

double centred_text_x(double page_width, std::size_t byte_length)
{
    // Example: a 10-byte text on an 80 mm page starts at 40 − 10 × 1.411111 / 2 ≈ 32.94 mm. A
    // 100-byte text would start at about −30.6 mm and is moved to 5.
    const double centred = page_width / 2 - static_cast<double>(byte_length) * millimetres_per_byte / 2;
    // The right bound is applied last, so on a page under 10 mm wide it wins and the result falls
    // below 5.
    return std::min(page_width - side_margin, std::max(centred, side_margin));
}

} // namespace till::pdf::games
