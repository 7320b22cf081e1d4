#pragma once

#include <chrono>
#include <utility>

#include <sys/types.h>

namespace till::testing {

// A child process the test started, a peer say, ended when the object goes so that
// it never outlives the test.
class ChildProcess {
public:
    ChildProcess() noexcept = default;
    explicit ChildProcess(pid_t pid) noexcept : pid_(pid) { }
    ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) { }
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    pid_t pid() const noexcept { return pid_; }

    // True once no child runs: it ended by itself and is reaped now, or there was none.
    bool has_ended() noexcept;
    // Waits for the child to end by itself: its exit code, or -1 when a signal ended it.
    int wait() noexcept;
    // SIGTERM, then SIGKILL when it has not ended within `grace`, so that a peer that
    // hangs cannot hang the test: its exit code, or -1 when a signal ended it.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(10)) noexcept;

private:
    pid_t pid_ = -1;
};

} // namespace till::testing
