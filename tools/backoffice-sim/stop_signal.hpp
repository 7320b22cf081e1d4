#pragma once

#include <functional>
#include <thread>

namespace till::backoffice_sim {

// Turns SIGINT and SIGTERM into a call of `on_stop` on a thread of its own, where
// any function may run (unlike in a signal handler). Construct it before starting
// other threads: they inherit the blocked signals.
class StopSignal {
public:
    explicit StopSignal(std::function<void()> on_stop);
    ~StopSignal();

    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

private:
    std::thread waiter_;
};

} // namespace till::backoffice_sim
