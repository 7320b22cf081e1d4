#pragma once

#include <chrono>
#include <stdexcept>
#include <string_view>

namespace till::keno {

// Why a text is not an RFC 3339 date and time; what() is the reason alone.
struct Rfc3339Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a full RFC 3339 date and time with seconds, an optional fraction and an
// offset ("Z" or ±hh:mm), and gives the instant in UTC. A lower-case t or one space
// may stand for the T; fraction digits past nanoseconds are dropped; a leap second
// (:60) is the first instant of the next minute, as the system clock counts none.
std::chrono::sys_time<std::chrono::nanoseconds> parse_rfc3339(std::string_view text);

} // namespace till::keno
