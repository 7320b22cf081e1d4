#include "commands/time/time_offset.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

#include "chronyd_process.hpp"

namespace {

using till::commands::time::get_time_offset;
using till::commands::time::testing::ChronydProcess;

// One real exchange with a full NTP server rather than the project's own test server.
TEST(TimeOffsetWithChrony, MeasuresTheSameClockAsNearlyNoOffset)
{
    const ChronydProcess chronyd;
    // chronyd serves this machine's own clock, so only the exchange's delays remain.
    EXPECT_LT(std::abs(get_time_offset({"127.0.0.1", chronyd.port()})), 1000);
    EXPECT_LT(std::abs(get_time_offset({"localhost", chronyd.port()})), 1000);
}

} // namespace
