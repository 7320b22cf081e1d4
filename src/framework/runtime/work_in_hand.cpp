#include "framework/runtime/work_in_hand.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace till::framework {

namespace {

struct Count {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t holds = 0;
};

// Made on first use, so a hold taken while statics are set up finds it, and never
// destroyed, so one released while they are torn down does too.
Count& count()
{
    static auto* const instance = new Count;
    return *instance;
}

} // namespace

WorkInHand::Hold WorkInHand::hold()
{
    auto& c = count();
    const std::lock_guard lock(c.mutex);
    ++c.holds;
    return Hold();
}

bool WorkInHand::wait_until_idle(std::chrono::milliseconds bound)
{
    auto& c = count();
    std::unique_lock lock(c.mutex);
    return c.idle.wait_for(lock, bound, [&c] { return c.holds == 0; });
}

WorkInHand::Hold::Hold(Hold&& other) noexcept : counted_(other.counted_) { other.counted_ = false; }

WorkInHand::Hold& WorkInHand::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        counted_ = other.counted_;
        other.counted_ = false;
    }
    return *this;
}

WorkInHand::Hold::~Hold() { release(); }

void WorkInHand::Hold::release() noexcept
{
    if (!counted_)
        return;
    counted_ = false;
    auto& c = count();
    const std::lock_guard lock(c.mutex);
    if (--c.holds == 0)
        c.idle.notify_all();
}

} // namespace till::framework
