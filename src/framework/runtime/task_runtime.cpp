/*
 * Runs jobs on two fixed pools of threads, each fed by a locked queue: one sized to the machine
 * for tasks, one of eight threads for blocking work. spawn_blocking chains the two, running work
 * on a blocking thread and then posting its continuation to the task pool. The one shared runtime
 * is made on first use.
 */
#include "framework/runtime/task_runtime.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace till::framework {

namespace {

class WorkerPool {
public:
    explicit WorkerPool(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this](std::stop_token stop) { serve(stop); });
    }

    ~WorkerPool()
    {
        for (auto& t : threads_)
            t.request_stop();
        wake_.notify_all();
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void serve(std::stop_token stop)
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // Returns false only when a stop has been requested and the queue is empty, so
                // jobs already posted still run before a worker ends.
                if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); }))
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::jthread> threads_; // last: joined before the queue goes
};

} // namespace

struct TaskRuntime::Pools {
    // hardware_concurrency may report 0, giving 2 task workers then. blocking is destroyed first,
    // while the task pool still accepts the continuations its last jobs post.
    WorkerPool tasks{std::max(2u, std::thread::hardware_concurrency())};
    WorkerPool blocking{8};
};

TaskRuntime::TaskRuntime() : pools_(std::make_unique<Pools>()) { }
TaskRuntime::~TaskRuntime() = default;

TaskRuntime& TaskRuntime::shared()
{
    static TaskRuntime runtime;
    return runtime;
}

void TaskRuntime::spawn(std::function<void()> task) { pools_->tasks.post(std::move(task)); }

void TaskRuntime::spawn_blocking(std::function<void()> work, std::function<void()> then)
{
    // The continuation is posted only after work returns, so then always sees work's effects.
    pools_->blocking.post([this, work = std::move(work), then = std::move(then)]() mutable {
        work();
        spawn(std::move(then));
    });
}

} // namespace till::framework
