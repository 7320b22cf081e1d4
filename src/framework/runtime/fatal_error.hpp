#pragma once

#include <source_location>
#include <string_view>

namespace till::framework {

// Writes the fatal-error report (the thread's name, the place in the source and the
// message) to standard error. The caller decides how the process ends.
void report_fatal_error(std::string_view message, std::source_location where = std::source_location::current());

// Reports, then ends the process at once with exit code 101.
[[noreturn]] void fatal_error(std::string_view message, std::source_location where = std::source_location::current());

inline constexpr int fatal_exit_code = 101;

} // namespace till::framework
