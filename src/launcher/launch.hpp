#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include <sys/types.h>

#include "launcher/start_records.hpp"

namespace till::launcher {

struct LaunchSettings {
    // Where versions are found: the system's folder first, then the account's.
    std::vector<std::filesystem::path> version_roots;
    // The account's folder, where an update adds its version.
    std::filesystem::path account_versions;
    // This program, which an update's installer starts again once it is done.
    std::filesystem::path launcher;
    // A till that has not shown its main window's page by then has failed to start.
    std::chrono::milliseconds start_bound{std::chrono::seconds{60}};
};

// Runs the newest version that starts cleanly: a version that fails to start (it
// ends first, or does not show its page within the bound) is recorded and ended,
// and the next newer one is tried; versions given up are not. Returns the exit code
// of the till that ran, or 1 when none started, after saying so on `errors`.
// `on_child` hears the process id of each till as it starts, for signals.
int launch(const LaunchSettings& settings, const StartRecords& records, std::ostream& errors,
    const std::function<void(pid_t)>& on_child = {});

} // namespace till::launcher
