/*
 * Writes a crash report to standard error and, in fatal_error, ends the process with
 * fatal_exit_code without running exit handlers or static destructors.
 */
#include "framework/runtime/fatal_error.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace till::framework {

void report_fatal_error(std::string_view message, std::source_location where)
{
    std::array<char, 32> name{};
    // A thread whose name cannot be read is reported as thread ''.
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0)
        name[0] = '\0';
    std::fprintf(stderr, "thread '%s' failed at %s:%u:\n%.*s\n", name.data(), where.file_name(), where.line(),
        static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

void fatal_error(std::string_view message, std::source_location where)
{
    report_fatal_error(message, where);
    // std::_Exit flushes no stdio buffers, so both streams are flushed before it.
    std::fflush(stdout);
    std::_Exit(fatal_exit_code);
}

} // namespace till::framework
