/*
 * Checks a count of outstanding work kept behind static calls: each hold() adds one, dropping or
 * overwriting a Hold ends it, and wait_until_idle reports whether the count reached zero within
 * its bound. The count is shared by every test, so each test releases its holds before it ends.
 */
#include "framework/runtime/work_in_hand.hpp"

#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace till::framework {
namespace {

using namespace std::chrono_literals;

// Long enough never to pass on a loaded machine while the work is really done.
constexpr auto generous = 60s;

TEST(WorkInHand, IsIdleWithNoHold) { EXPECT_TRUE(WorkInHand::wait_until_idle(0ms)); }

TEST(WorkInHand, AWaitEndsWhenTheLastHoldGoesOnAnotherThread)
{
    std::optional<WorkInHand::Hold> first{WorkInHand::hold()};
    std::optional<WorkInHand::Hold> second{WorkInHand::hold()};
    // first_released lets the main thread check the count while second is still held; go keeps the
    // worker from dropping second until that check is done.
    std::promise<void> first_released, go;
    std::thread worker([&] {
        first.reset();
        first_released.set_value();
        go.get_future().wait();
        second.reset();
    });
    first_released.get_future().wait();
    EXPECT_FALSE(WorkInHand::wait_until_idle(0ms));
    go.set_value();
    EXPECT_TRUE(WorkInHand::wait_until_idle(generous));
    worker.join();
}

TEST(WorkInHand, AWaitGivesUpAfterItsBoundWhileWorkIsInHand)
{
    const auto hold = WorkInHand::hold();
    EXPECT_FALSE(WorkInHand::wait_until_idle(20ms));
}

TEST(WorkInHand, AMovedHoldCountsOnceAndGoesWithItsLastOwner)
{
    std::optional<WorkInHand::Hold> taken{WorkInHand::hold()};
    std::optional<WorkInHand::Hold> owner{std::move(*taken)};
    taken.reset();
    EXPECT_FALSE(WorkInHand::wait_until_idle(0ms));

    // Assigning over a hold ends the work it counted.
    std::optional<WorkInHand::Hold> other{WorkInHand::hold()};
    *owner = std::move(*other);
    other.reset();
    // After the assignment only owner counts: the hold it carried before ended, and the moved-from
    // other adds nothing when reset.
    EXPECT_FALSE(WorkInHand::wait_until_idle(0ms));
    owner.reset();
    EXPECT_TRUE(WorkInHand::wait_until_idle(0ms));
}

} // namespace
} // namespace till::framework
