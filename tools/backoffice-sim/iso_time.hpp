#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace till::backoffice_sim {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

Instant now();

// "2024-05-01T13:04:05.123Z": UTC with milliseconds, as the till reads and writes them.
std::string format_iso(Instant instant);

// Reads an ISO 8601 date-time with a "Z" or a numeric offset, seconds fraction optional.
std::optional<Instant> parse_iso(std::string_view text);

} // namespace till::backoffice_sim
