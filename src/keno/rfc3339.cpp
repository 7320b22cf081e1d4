/*
 * Turns RFC 3339 text into a UTC instant in two stages. A Cursor reads the text left to right and
 * throws Rfc3339Error with a fixed reason at the first syntax fault. parse_rfc3339 then checks
 * field ranges and the calendar date, applies the zone offset, and counts nanoseconds since the
 * epoch.
 */
#include "keno/rfc3339.hpp"

#include <cstdint>

namespace till::keno {

namespace {

const char* const out_of_range = "input is out of range";
const char* const impossible_date = "impossible date";
const char* const invalid_characters = "input contains invalid characters";
const char* const too_short = "input is too short";
const char* const trailing_input = "trailing input";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Walks the text once; every syntax fault is reported where it is found, the ranges
// of the fields only once the whole text has been read.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) { }

    // Reads exactly `count` digits as one decimal number, so "07" with count 2 gives 7; a
    // non-digit or the end of the text throws.
    int digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i)
            value = value * 10 + (take_if(is_digit) - '0');
        return value;
    }

    void expect(char wanted)
    {
        take_if([wanted](char c) { return c == wanted; });
    }

    // Consumes one character only if `accepts` takes it. The end of the text throws too_short
    // through peek, and a rejected character throws invalid_characters.
    template <class Predicate> char take_if(Predicate accepts)
    {
        const char c = peek();
        if (!accepts(c))
            throw Rfc3339Error(invalid_characters);
        ++pos_;
        return c;
    }

    char peek() const
    {
        if (at_end())
            throw Rfc3339Error(too_short);
        return text_[pos_];
    }

    bool at_end() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::chrono::sys_time<std::chrono::nanoseconds> parse_rfc3339(std::string_view text)
{
    using namespace std::chrono;
    Cursor in(text);

    const int year = in.digits(4);
    in.expect('-');
    const int month = in.digits(2);
    in.expect('-');
    const int day = in.digits(2);
    in.take_if([](char c) { return c == 'T' || c == 't' || c == ' '; });
    const int hour = in.digits(2);
    in.expect(':');
    const int minute = in.digits(2);
    in.expect(':');
    const int second = in.digits(2);

    std::int64_t nanos = 0;
    // The fraction is optional, but this peek also makes a text that ends right after the seconds
    // throw too_short, since a zone must follow.
    if (in.peek() == '.') {
        in.expect('.');
        // Each digit is worth a tenth of the one before: ".25" gives 2*100000000 + 5*10000000 =
        // 250000000 ns. From the tenth digit on, scale is 0, so further digits add nothing.
        int scale = 100'000'000;
        nanos = in.digits(1) * scale;
        while (!in.at_end() && is_digit(in.peek())) {
            scale /= 10;
            nanos += in.digits(1) * scale;
        }
    }

    int offset_sign = 0;
    int offset_hours = 0;
    int offset_minutes = 0;
    const char zone = in.take_if([](char c) { return c == 'Z' || c == 'z' || c == '+' || c == '-'; });
    if (zone == '+' || zone == '-') {
        offset_sign = zone == '+' ? 1 : -1;
        offset_hours = in.digits(2);
        in.expect(':');
        offset_minutes = in.digits(2);
    }
    if (!in.at_end())
        throw Rfc3339Error(trailing_input);

    // Fields come from digits only and cannot be negative, so only these bounds are checked here.
    // Day 31 of a 30-day month passes this test and is caught by date.ok().
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || offset_hours > 23
        || offset_minutes > 59)
        throw Rfc3339Error(out_of_range);
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
        std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok())
        throw Rfc3339Error(impossible_date);

    // The offset is subtracted because local time runs ahead of UTC by it: 12:00+02:30 gives 9000
    // s and 09:30 UTC. Second 60 simply carries into the next minute.
    const std::int64_t offset_seconds = offset_sign * (offset_hours * 3600 + offset_minutes * 60);
    const std::int64_t utc_seconds = sys_days{date}.time_since_epoch().count() * std::int64_t{86400} + hour * 3600
        + minute * 60 + second - offset_seconds;
    // Nanoseconds in 64 bits reach only from 1677 to 2262.
    std::int64_t total = 0;
    if (__builtin_mul_overflow(utc_seconds, std::int64_t{1'000'000'000}, &total)
        || __builtin_add_overflow(total, nanos, &total))
        throw Rfc3339Error(out_of_range);
    return sys_time<nanoseconds>{nanoseconds{total}};
}

} // namespace till::keno
