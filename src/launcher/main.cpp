// The till's launcher, the program a counter starts: it runs the newest installed
// version of the till that starts cleanly, and falls back to the one before when a
// new version fails to start.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <signal.h>

#include "launcher/launch.hpp"

namespace {

std::atomic<pid_t> running_till{-1};

// Ending the launcher (the session's end, a stop from a terminal) ends the till it runs.
void forward_to_till(int signal)
{
    if (const pid_t pid = running_till.load(); pid > 0)
        ::kill(pid, signal);
}

std::filesystem::path account_data_folder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / TILL_IDENTIFIER;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".local" / "share" / TILL_IDENTIFIER;
}

} // namespace

int main()
{
    struct sigaction forward { };
    forward.sa_handler = forward_to_till;
    sigemptyset(&forward.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &forward, nullptr);

    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "orvane: cannot find the launcher's own file: " << error.message() << "\n";
        return 1;
    }
    const auto data = account_data_folder();
    till::launcher::LaunchSettings settings;
    // The system package puts its version beside the launcher's folder: <prefix>/lib/orvane/<version>/.
    settings.version_roots = {self.parent_path().parent_path() / "lib" / "orvane", data / "versions"};
    settings.account_versions = data / "versions";
    settings.launcher = self;
    const till::launcher::StartRecords records(data / "starts");
    // An update's installer that could not install its version says so: it counts as
    // a failed start, so a version that cannot be installed is not fetched for ever.
    if (const char* failed = std::getenv("ORVANE_FAILED_INSTALL")) {
        try {
            records.failed_to_start(till::framework::SemanticVersion::parse(failed));
        } catch (const std::invalid_argument&) {
        }
        ::unsetenv("ORVANE_FAILED_INSTALL");
    }
    return till::launcher::launch(settings, records, std::cerr, [](pid_t pid) { running_till = pid; });
}
