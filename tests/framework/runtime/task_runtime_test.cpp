#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "framework/runtime/task_runtime.hpp"

namespace till::framework {
namespace {

// A count that threads raise and a test waits on. The wait is generous: the machine
// is shared, and a wait that runs out means the runtime never did the work.
class Count {
public:
    void raise()
    {
        std::lock_guard lock(mutex_);
        ++value_;
        changed_.notify_all();
    }
    bool wait_for(int value)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return value_ >= value; });
    }
    int value()
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
};

TEST(TaskRuntime, RunsTasksOffTheCallingThread)
{
    TaskRuntime runtime;
    Count done;
    std::thread::id ran_on;
    runtime.spawn([&] {
        ran_on = std::this_thread::get_id();
        done.raise();
    });
    ASSERT_TRUE(done.wait_for(1));
    EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(TaskRuntime, HandsTheContinuationToATaskOnceTheBlockingWorkIsDone)
{
    TaskRuntime runtime;
    Count done;
    bool work_done_first = false;
    bool worked = false;
    runtime.spawn_blocking([&] { worked = true; },
        [&] {
            work_done_first = worked;
            done.raise();
        });
    ASSERT_TRUE(done.wait_for(1));
    EXPECT_TRUE(work_done_first);
}

// Eight waits for a server that does not answer take the whole blocking pool; the
// tasks go on, and the blocking work runs side by side.
TEST(TaskRuntime, BlockingWorkRunsSideBySideAndNeverHoldsTheTasks)
{
    TaskRuntime runtime;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    Count waiting, finished, tasks;
    for (int i = 0; i < 8; ++i)
        runtime.spawn_blocking(
            [&] {
                waiting.raise();
                std::unique_lock lock(mutex);
                opened.wait(lock, [&] { return open; });
            },
            [&] { finished.raise(); });
    ASSERT_TRUE(waiting.wait_for(8)) << "the blocking pool ran only " << waiting.value() << " works at once";

    for (int i = 0; i < 4; ++i)
        runtime.spawn([&] { tasks.raise(); });
    EXPECT_TRUE(tasks.wait_for(4)) << "tasks waited for blocking work";
    EXPECT_EQ(finished.value(), 0);

    {
        std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    EXPECT_TRUE(finished.wait_for(8));
}

} // namespace
} // namespace till::framework
