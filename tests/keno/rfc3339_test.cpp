/*
 * Checks parse_rfc3339, which turns an RFC 3339 date-time text into a nanosecond UTC instant or
 * throws Rfc3339Error with a message naming why. One table lists accepted spellings and the
 * instant each must give. The other lists refused texts with their exact reason, so each reason's
 * wording is pinned as well.
 */
#include "keno/rfc3339.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using till::keno::parse_rfc3339;
using till::keno::Rfc3339Error;

// Gives "no error" for an accepted text, so a refused-text row always compares one string.
std::string reason(std::string_view text)
{
    try {
        parse_rfc3339(text);
    } catch (const Rfc3339Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(Rfc3339, ReadsEveryAcceptedFormAsTheSameUtcInstant)
{
    const sys_time<nanoseconds> five_past_midnight = sys_days{2025y / March / 2} + 5min;
    struct Case {
        const char* text;
        sys_time<nanoseconds> instant;
    };
    // Lower-case t and z, a space for T, -00:00 and offsets up to ±23:59 all reach the same
    // instant. For example, 00:04 at +23:59 one day later is 00:04 minus 23:59, which is 00:05 the
    // day before.
    const Case cases[] = {
        {"2025-03-02T00:05:00Z", five_past_midnight},
        {"2025-03-01T19:05:00-05:00", five_past_midnight},
        {"2025-03-02T05:35:00+05:30", five_past_midnight},
        {"2025-03-02t00:05:00z", five_past_midnight},
        {"2025-03-02 00:05:00Z", five_past_midnight},
        {"2025-03-02T00:05:00-00:00", five_past_midnight},
        {"2025-03-03T00:04:00+23:59", five_past_midnight},
        {"2025-03-01T00:06:00-23:59", five_past_midnight},
        {"2025-03-02T00:05:00.5Z", five_past_midnight + 500ms},
        {"2025-03-02T00:05:00.000000001Z", five_past_midnight + 1ns},
        {"2025-03-02T00:05:00.1234567899999Z", five_past_midnight + 123456789ns},
        {"2025-03-01T19:05:00.25-05:00", five_past_midnight + 250ms},
        {"2016-12-31T23:59:60Z", sys_days{2017y / January / 1}},
        {"2024-02-29T12:00:00Z", sys_days{2024y / February / 29} + 12h},
        {"1970-01-01T00:00:00Z", sys_time<nanoseconds>{}},
        {"1969-12-31T23:59:59.9Z", sys_time<nanoseconds>{} - 100ms},
        {"2262-04-11T23:47:16.854775807Z", sys_time<nanoseconds>::max()},
    };
    // Fractions are cut, not rounded, to nanoseconds, so .1234567899999 gives 123456789 ns. Second
    // 60 reads as the next day's midnight. Times before the clock's epoch are negative counts. The
    // last accepted instant is the largest count a signed 64-bit nanosecond sys_time holds.
    for (const auto& [text, instant] : cases)
        EXPECT_EQ(parse_rfc3339(text), instant) << text;
}

TEST(Rfc3339, NamesTheReasonForEachRejectedText)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // A text that stops early is "too short", even when every field so far is fine. A wrong
    // character where a digit, separator or colon belongs is "invalid characters". Anything after
    // a complete text is "trailing input". Fields past their ranges, day 0, second 61, and
    // instants beyond the 64-bit nanosecond span are "out of range". Only a day from 1 to 31 that
    // the month lacks is "impossible date".
    const Case cases[] = {
        {"", "input is too short"},
        {"2025-03-02", "input is too short"},
        {"2025-03-02T00:05:00", "input is too short"},
        {"2025-03-02T00:05:00.", "input is too short"},
        {"2025-03-02T00:05:00+05", "input is too short"},
        {"2025-03-02T00:05Z", "input contains invalid characters"},
        {"2025-03-02T00:05:00.Z", "input contains invalid characters"},
        {"2025-03-02T00:05:00+0500", "input contains invalid characters"},
        {"2025-3-02T00:05:00Z", "input contains invalid characters"},
        {"2025-03-02  00:05:00Z", "input contains invalid characters"},
        {"2025-03-02_00:05:00Z", "input contains invalid characters"},
        {"2025-03-02T00:05:00 Z", "input contains invalid characters"},
        {"+2025-03-02T00:05:00Z", "input contains invalid characters"},
        {"2025-03-02T00:05:00UTC", "input contains invalid characters"},
        {"2025-03-02T00:05:00Z ", "trailing input"},
        {"2025-03-02T00:05:00+05:00:00", "trailing input"},
        {"2025-13-02T00:05:00Z", "input is out of range"},
        {"2025-00-02T00:05:00Z", "input is out of range"},
        {"2025-03-32T00:05:00Z", "input is out of range"},
        {"2025-03-02T24:00:00Z", "input is out of range"},
        {"2025-03-02T00:60:00Z", "input is out of range"},
        {"2025-03-02T00:05:61Z", "input is out of range"},
        {"2025-03-02T00:05:00+24:00", "input is out of range"},
        {"2025-03-02T00:05:00-05:60", "input is out of range"},
        {"9999-12-31T23:59:59Z", "input is out of range"},
        {"1677-09-21T00:12:43Z", "input is out of range"},
        {"2262-04-11T23:47:16.854775808Z", "input is out of range"},
        {"2025-02-29T00:05:00Z", "impossible date"},
        {"2025-04-31T00:05:00Z", "impossible date"},
        {"2025-03-00T00:05:00Z", "input is out of range"},
    };
    // One nanosecond past the largest accepted instant is refused as out of range, not wrapped
    // into a negative count.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(reason(text), expected) << text;
}

} // namespace
