#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include <sys/types.h>

#include "handles/file_descriptor.hpp"

namespace till::launcher {

// How a till's start ended.
enum class StartOutcome {
    started, // it reported its main window showing the application's page
    ended,   // it ended, or gave up its report, before that
    timed_out,
};

// One till started by the launcher, which it waits for as its parent. The till
// reports a clean start by writing to the descriptor named in ORVANE_READY_FD.
class TillProcess {
public:
    // Starts `executable` with this process's environment and `environment` over it.
    // Throws std::runtime_error naming what failed.
    TillProcess(const std::filesystem::path& executable, const std::map<std::string, std::string>& environment);
    TillProcess(const TillProcess&) = delete;
    TillProcess& operator=(const TillProcess&) = delete;
    // A till still running is ended (SIGTERM, then SIGKILL) and waited for.
    ~TillProcess();

    StartOutcome wait_for_start(std::chrono::milliseconds bound);
    // Waits for the till to end: its exit code, or 128 plus the signal that ended it.
    int wait();
    // Asks the till to end, then ends it after a grace period; waits for it.
    void stop() noexcept;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
    int exit_code_ = 0;
    handles::FileDescriptor report_;
};

} // namespace till::launcher
