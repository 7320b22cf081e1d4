#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace till::framework::plugins::store {

// Runs a task on a thread of its own once a delay has passed since the last poke:
// a burst of pokes runs it once. A run still due when this object goes is done by
// the destructor, so nothing poked is dropped.
class DebouncedTask {
public:
    // The task must not throw; it runs on the task's thread or in the destructor.
    DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task);
    DebouncedTask(const DebouncedTask&) = delete;
    DebouncedTask& operator=(const DebouncedTask&) = delete;
    ~DebouncedTask();

    // Starts the delay again. Safe from any thread.
    void poke();

private:
    using Clock = std::chrono::steady_clock;

    void run(const std::stop_token& stop);

    const std::chrono::milliseconds delay_;
    const std::function<void()> task_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Clock::time_point> due_;
    std::jthread thread_; // last: it starts once the members above exist
};

} // namespace till::framework::plugins::store
