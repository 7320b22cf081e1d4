#pragma once

#include <functional>
#include <memory>

namespace till::framework {

// The asynchronous task runtime: a few task workers and a larger pool for blocking
// work. Tasks never wait for blocking work on their worker: they hand a closure to
// the pool together with the continuation that receives its outcome.
class TaskRuntime {
public:
    TaskRuntime();
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    static TaskRuntime& shared();

    // Safe from any thread.
    void spawn(std::function<void()> task);
    // Runs `work` on a blocking worker, then `then` on a task worker.
    void spawn_blocking(std::function<void()> work, std::function<void()> then);

private:
    struct Pools;
    std::unique_ptr<Pools> pools_;
};

} // namespace till::framework
