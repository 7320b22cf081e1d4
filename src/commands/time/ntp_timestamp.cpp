/*
 * Converts system time to 64-bit NTP timestamps and measures signed differences between two of
 * them.
 */
#include "commands/time/ntp_timestamp.hpp"

namespace till::commands::time {

namespace {
// Seconds from 1900-01-01 to 1970-01-01: 70 years, 17 of them leap years.
constexpr std::int64_t seconds_1900_to_1970 = (70 * 365 + 17) * std::int64_t{86400};
constexpr double fraction_unit = 4294967296.0; // 2^32
} // namespace

NtpTimestamp to_ntp_timestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto since_1970 = duration_cast<nanoseconds>(time.time_since_epoch());
    const auto whole = floor<seconds>(since_1970);
    // floor rounds toward minus infinity, so even before 1970 the remainder lies in [0, 10^9)
    // nanoseconds.
    const auto nanos = static_cast<std::uint64_t>((since_1970 - whole).count());
    // Unsigned arithmetic wraps the seconds into their era.
    const auto ntp_seconds
        = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole.count() + seconds_1900_to_1970));
    // nanos is below 10^9 < 2^30, so the shift stays below 2^62. For example, 500 000 000 ns gives
    // 2^31, half a second.
    const auto fraction = static_cast<std::uint32_t>((nanos << 32) / 1'000'000'000);
    return (static_cast<NtpTimestamp>(ntp_seconds) << 32) | fraction;
}

double ntp_seconds_between(NtpTimestamp a, NtpTimestamp b)
{
    // The wrapping subtraction, read as signed, is negative when a is earlier than b.
    return static_cast<double>(static_cast<std::int64_t>(a - b)) / fraction_unit;
}

} // namespace till::commands::time
