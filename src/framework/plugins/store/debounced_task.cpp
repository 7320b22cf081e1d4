/*
 * Runs a task on its own thread once the delay has passed since the most recent `poke`; each poke
 * moves the deadline later. The destructor stops the thread, then runs a task that is still due on
 * the destroying thread, so a final poke is not lost.
 */
#include "framework/plugins/store/debounced_task.hpp"

namespace till::framework::plugins::store {

DebouncedTask::DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task)
    : delay_(delay),
      task_(std::move(task)),
      thread_([this](const std::stop_token& stop) { run(stop); })
{
}

DebouncedTask::~DebouncedTask()
{
    thread_.request_stop();
    thread_.join();
    // By this point the thread has been joined, so `due_` is read with no other thread running
    // `run`.
    if (due_) {
        task_();
    }
}

void DebouncedTask::poke()
{
    {
        const std::scoped_lock lock(mutex_);
        // A new poke replaces any pending deadline. With a 500 ms delay and pokes at 0 and 300 ms,
        // the task runs once, at about 800 ms.
        due_ = Clock::now() + delay_;
    }
    wake_.notify_all();
}

void DebouncedTask::run(const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (!due_) {
            // The wait also returns on a stop request, and the loop condition then ends the
            // thread.
            wake_.wait(lock, stop, [this] { return due_.has_value(); });
            continue;
        }
        const auto when = *due_;
        // The predicate becomes true only when a poke has moved the deadline, and the loop then
        // waits again for the new one.
        if (wake_.wait_until(lock, stop, when, [this, when] { return due_ != when; }) || stop.stop_requested()) {
            continue; // poked again, or going: the destructor runs what is due
        }
        due_.reset();
        // The lock is released while the task runs, so `poke` never blocks on it. A poke made
        // during the task sets a new deadline, which runs the task again.
        lock.unlock();
        task_();
        lock.lock();
    }
}

} // namespace till::framework::plugins::store
