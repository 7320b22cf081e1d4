/*
 * Checks UniqueHandle with an int handle whose release function appends to a global log. Each case
 * can then compare that log with the exact handles released and their order. Every case is a named
 * scenario run through one parameterised test. SetUp clears the log first, and the expected list
 * is compared after the scenario returns, once the destructors' releases have landed. Checks made
 * inside a scenario see only the releases that happened before its handles leave scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "handles/unique_handle.hpp"

namespace till::handles {
namespace {

// Written by record_release and emptied only by SetUp, so each case's comparison covers its own
// releases alone.
std::vector<int> released;

void record_release(int handle) { released.push_back(handle); }

// 0 is a valid handle here, as a file descriptor's 0 is: only -1 is none.
using Handle = UniqueHandle<int, &record_release, -1>;

struct Case {
    const char* name;
    std::function<void()> scenario;
    std::vector<int> released;
};

// gtest finds this by argument lookup when it prints a parameter, so a failure shows the case's
// name.
void PrintTo(const Case& scenario, std::ostream* out) { *out << scenario.name; }

class UniqueHandleTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { released.clear(); }
};

TEST_P(UniqueHandleTest, ReleasesEachHandleOnce)
{
    GetParam().scenario();
    EXPECT_EQ(released, GetParam().released);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, UniqueHandleTest,
    testing::Values(Case{"DestructionReleases", [] { const Handle handle(7); }, {7}},
        Case{"ZeroIsAHandle", [] { const Handle handle(0); }, {0}},
        Case{"NoneIsNeverReleased",
            [] {
                Handle empty;
                Handle invalid(-1);
                empty.reset();
                // Resetting to -1 releases nothing, because -1 is the none value.
                invalid.reset(-1);
            },
            {}},
        Case{"MovingHandsOverWithoutRelease",
            [] {
                Handle from(7);
                const Handle to(std::move(from));
                EXPECT_FALSE(from);
                EXPECT_EQ(to.get(), 7);
                EXPECT_TRUE(released.empty());
            },
            {7}},
        Case{"MoveAssignmentReleasesWhatTheTargetHeld",
            [] {
                Handle from(7);
                Handle to(8);
                to = std::move(from);
                // 8 goes at the assignment; 7 goes later, when to leaves scope, giving {8, 7}.
                EXPECT_EQ(released, std::vector<int>{8});
            },
            {8, 7}},
        Case{"SelfMoveAssignmentKeepsTheHandle",
            [] {
                Handle handle(7);
                Handle& same = handle;
                // Moving into itself must neither release 7 nor lose it. The one release comes at
                // scope end.
                handle = std::move(same);
                EXPECT_EQ(handle.get(), 7);
                EXPECT_TRUE(released.empty());
            },
            {7}},
        Case{"ReleaseHandsOwnershipOut",
            [] {
                Handle handle(7);
                EXPECT_EQ(handle.release(), 7);
                EXPECT_FALSE(handle);
            },
            {}},
        Case{"ResetReleasesTheOldAndKeepsTheNew",
            [] {
                Handle handle(7);
                handle.reset(8);
                EXPECT_EQ(released, std::vector<int>{7});
                EXPECT_EQ(handle.get(), 8);
            },
            {7, 8}},
        Case{"OutReleasesWhatWasHeldBeforeTheCallWrites",
            [] {
                Handle handle(7);
                // out() releases 7 at once and hands back a slot set to none, for a C-style call
                // to fill. The 9 written there is owned and released at scope end, giving {7, 9}.
                int* slot = handle.out();
                EXPECT_EQ(released, std::vector<int>{7});
                EXPECT_EQ(*slot, -1);
                *slot = 9;
            },
            {7, 9}}),
    [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

} // namespace
} // namespace till::handles
