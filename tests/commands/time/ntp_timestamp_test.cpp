/*
 * Checks that system clock times convert to 64-bit NTP timestamps and that differences between
 * timestamps stay right across an era change. The upper 32 bits of a timestamp count whole seconds
 * and wrap to zero at each new era. The lower 32 bits hold a binary fraction of a second.
 */
#include "commands/time/ntp_timestamp.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using till::commands::time::ntp_seconds_between;
using till::commands::time::NtpTimestamp;
using till::commands::time::to_ntp_timestamp;

// Puts whole seconds in the upper 32 bits with a zero fraction, so seconds(1) is 0x100000000.
constexpr NtpTimestamp seconds(std::uint64_t whole) { return whole << 32; }

// 2036-02-07 06:28:16 UTC, where the 32-bit seconds of era 0 run out.
constexpr sys_seconds era_1_start = sys_days{2036y / February / 7} + 6h + 28min + 16s;

TEST(NtpTimestamp, CountsFrom1900InEras)
{
    struct Case {
        const char* what;
        system_clock::time_point time;
        NtpTimestamp timestamp;
    };
    // Half a second is 0x80000000 in the fraction, 2^31 of 2^32. At the era change the seconds
    // wrap, so the whole timestamp is 0.
    const Case cases[] = {
        {"the Unix epoch", system_clock::time_point{}, seconds(2208988800)},
        {"New Year 2025", sys_days{2025y / January / 1}, seconds(3944678400)},
        {"half a second", sys_days{2025y / January / 1} + 500ms, seconds(3944678400) | 0x80000000},
        {"the last moment of era 0", era_1_start - 500ms, seconds(0xFFFFFFFF) | 0x80000000},
        {"the start of era 1", era_1_start, 0},
        {"a second into era 1", era_1_start + 1s, seconds(1)},
    };
    for (const auto& [what, time, timestamp] : cases)
        EXPECT_EQ(to_ntp_timestamp(time), timestamp) << what;
}

TEST(NtpTimestamp, DifferencesHoldAcrossTheEraChange)
{
    const auto before = to_ntp_timestamp(era_1_start - 1500ms);
    const auto after = to_ntp_timestamp(era_1_start + 2s);

    // From 1.5 s before the wrap to 2 s after is 3.5 s, even though the raw later value is far
    // smaller than the earlier one.
    EXPECT_DOUBLE_EQ(ntp_seconds_between(after, before), 3.5);
    EXPECT_DOUBLE_EQ(ntp_seconds_between(before, after), -3.5);
    EXPECT_DOUBLE_EQ(ntp_seconds_between(to_ntp_timestamp(sys_days{2040y / January / 1}),
                         to_ntp_timestamp(sys_days{2030y / January / 1})),
        duration<double>(sys_days{2040y / January / 1} - sys_days{2030y / January / 1}).count());
}

} // namespace
