#pragma once

#include <chrono>
#include <cstdint>

namespace till::commands::time {

// An NTP timestamp: 32.32 fixed-point seconds since 1900-01-01 00:00:00 UTC, the
// seconds counted modulo 2^32, so that 2036-02-07 06:28:16 UTC starts era 1 at zero.
using NtpTimestamp = std::uint64_t;

NtpTimestamp to_ntp_timestamp(std::chrono::system_clock::time_point time);

// a − b in seconds. Era-free: right whenever the two lie within 68 years of each other.
double ntp_seconds_between(NtpTimestamp a, NtpTimestamp b);

} // namespace till::commands::time
