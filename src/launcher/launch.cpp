/*
 * Tries the installed versions newest first, skipping those given up. Each one is spawned through
 * TillProcess and waited on for its start report, and the outcome is recorded in StartRecords. The
 * first version that starts cleanly is waited on to the end, and old copies in the account folder
 * are removed.
 */
#include "launcher/launch.hpp"

#include <map>
#include <stdexcept>
#include <string>

#include "launcher/installed_versions.hpp"
#include "launcher/till_process.hpp"

namespace till::launcher {

namespace {

// Joins version texts with single spaces: two versions A and B give "A B", and none gives an empty
// string.
std::string version_list(const std::vector<framework::SemanticVersion>& versions)
{
    std::string text;
    for (const auto& version : versions)
        text += (text.empty() ? "" : " ") + version.text();
    return text;
}

// Once a version has started cleanly, the account keeps it and the newest older one
// to fall back to; older copies only take room.
void prune_account_versions(const LaunchSettings& settings, const framework::SemanticVersion& running)
{
    // Versions come newest first, so the first one older than the running version is the one kept.
    // For example, with 5, 4, 3 and 2 installed and 4 running, 5 and 4 are skipped, 3 is kept and
    // 2's folder is removed.
    bool kept_one_older = false;
    for (const auto& installed : installed_versions({settings.account_versions})) {
        if (installed.version >= running)
            continue;
        if (!kept_one_older) {
            kept_one_older = true;
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove_all(installed.executable.parent_path(), ignored);
    }
}

} // namespace

int launch(const LaunchSettings& settings, const StartRecords& records, std::ostream& errors,
    const std::function<void(pid_t)>& on_child)
{
    for (const auto& installed : installed_versions(settings.version_roots)) {
        if (records.given_up(installed.version))
            continue;
        // This is rebuilt for each try, so a version that failed earlier in this same loop may
        // already appear in the refused list.
        const std::map<std::string, std::string> environment{
            {"ORVANE_LAUNCHER", settings.launcher.string()},
            {"ORVANE_VERSIONS_DIR", settings.account_versions.string()},
            {"ORVANE_REFUSED_VERSIONS", version_list(records.given_up())},
        };
        try {
            TillProcess till(installed.executable, environment);
            // The pid is handed out before the wait, so signals reach a till that is still
            // starting.
            if (on_child)
                on_child(till.pid());
            // A clean start clears the failure count and makes the pruning above safe, since a
            // working fallback is kept.
            const auto outcome = till.wait_for_start(settings.start_bound);
            if (outcome == StartOutcome::started) {
                records.started_cleanly(installed.version);
                prune_account_versions(settings, installed.version);
                return till.wait();
            }
            // A timed-out till is still running and must be ended. One that has already ended is
            // only reaped here, and the wait that follows returns the stored code.
            till.stop();
            errors << "orvane " << installed.version.text() << " failed to start ("
                   << (outcome == StartOutcome::timed_out ? "no main window in time"
                                                          : "exit code " + std::to_string(till.wait()))
                   << "); trying the version before it\n";
        } catch (const std::runtime_error& error) {
            // Spawning or waiting failed. If a child was spawned, it is ended by the TillProcess
            // destructor, and the failure is still recorded below.
            errors << "orvane " << installed.version.text() << " could not be started: " << error.what() << "\n";
        }
        records.failed_to_start(installed.version);
    }
    errors << "no version of the till could be started\n";
    return 1;
}

} // namespace till::launcher
