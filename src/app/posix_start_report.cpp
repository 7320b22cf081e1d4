#include "app/start_report.hpp"

#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace till::app {

namespace {

constexpr const char* variable = "ORVANE_READY_FD";

// A descriptor number above the standard streams, and open.
int descriptor_named(const char* text)
{
    if (!text || !*text)
        return -1;
    int number = 0;
    for (const char c : std::string_view(text)) {
        if (c < '0' || c > '9' || number > 65535)
            return -1;
        number = number * 10 + (c - '0');
    }
    if (number <= STDERR_FILENO || ::fcntl(number, F_SETFD, FD_CLOEXEC) != 0)
        return -1;
    return number;
}

} // namespace

StartReport StartReport::from_environment()
{
    const int number = descriptor_named(std::getenv(variable));
    ::unsetenv(variable);
    return StartReport(handles::FileDescriptor(number));
}

void StartReport::started()
{
    if (!descriptor_)
        return;
    const char byte = '1';
    // A launcher that has gone hears nothing, and nothing needs it to.
    [[maybe_unused]] const auto written = ::write(descriptor_.get(), &byte, 1);
    descriptor_.close();
}

} // namespace till::app
