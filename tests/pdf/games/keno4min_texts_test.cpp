/*
 * Checks the ticket text helpers against fixed cases. Money amounts are truncated toward zero,
 * grouped with dots and clamped to the 64-bit integer range. It also covers the highest pay-table
 * multiplier for each pick count, the ticket date in UTC, and the x at which a centred text starts
 * for a page width and byte count.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "keno/keno_pay_table.hpp"
#include "pdf/games/keno4min_texts.hpp"

namespace till::pdf::games {
namespace {

struct MoneyCase {
    double amount;
    const char* text;
};

class MoneyText : public ::testing::TestWithParam<MoneyCase> { };

// The cases show truncation, not rounding: 999.99 gives 999 and -0.9 gives 0 with no sign. 1e30
// and infinity stop at the largest 64-bit integer, -1e30 at the smallest, and NaN prints 0.
TEST_P(MoneyText, TruncatesAndGroupsThousands) { EXPECT_EQ(format_money(GetParam().amount), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Keno4MinTicket, MoneyText,
    ::testing::Values(MoneyCase{0, "0"}, MoneyCase{999.99, "999"}, MoneyCase{1000, "1.000"},
        MoneyCase{1500.75, "1.500"}, MoneyCase{3503.5, "3.503"}, MoneyCase{100000, "100.000"},
        MoneyCase{1000000, "1.000.000"}, MoneyCase{-1234, "-1.234"}, MoneyCase{-123, "-123"}, MoneyCase{-0.9, "0"},
        MoneyCase{1e30, "9.223.372.036.854.775.807"}, MoneyCase{-1e30, "-9.223.372.036.854.775.808"},
        MoneyCase{std::numeric_limits<double>::infinity(), "9.223.372.036.854.775.807"}, MoneyCase{std::nan(""), "0"}));

TEST(MultiplierText, HighestMultipliersReadAsTheyPrint)
{
    const char* expected[] = {"0", "3.5", "10", "50", "100", "150", "500", "1000", "2000", "5000", "10000", "0"};
    // Pick counts 0 and 11 both expect 0, the two ends of the range checked.
    for (std::size_t picks = 0; picks <= 11; ++picks) {
        EXPECT_EQ(format_multiplier(keno::keno_highest_multiplier(picks)), expected[picks]) << picks << " picks";
    }
}

TEST(TicketDate, IsDayMonthYearAndTimeInUtcWithoutFraction)
{
    using namespace std::chrono;
    // The 999,999,999 nanoseconds are cut, not rounded, so the seconds stay 00 rather than
    // becoming 01.
    const sys_time<nanoseconds> instant = sys_days{March / 2 / 2025} + minutes(5) + nanoseconds(999'999'999);
    EXPECT_EQ(format_ticket_date(instant), "02.03.2025, 00:05:00");
    EXPECT_EQ(format_ticket_date(sys_days{December / 31 / 1999} + hours(23) + minutes(59) + seconds(59)),
        "31.12.1999, 23:59:59");
}

struct CentringCase {
    double width;
    std::size_t bytes;
    double x;
};

class CentredText : public ::testing::TestWithParam<CentringCase> { };

TEST_P(CentredText, StartsWhereTheByteCountPutsIt)
{
    // Each x is half the width less half of 1.411111 per byte: 80 wide with 12 bytes gives 40 −
    // 8.466666 = 31.533334. With 200 bytes the text would start left of the edge, and the expected
    // x is 5; on an 8-wide page the expected x is 3 for 0 and 12 bytes alike.
    EXPECT_NEAR(centred_text_x(GetParam().width, GetParam().bytes), GetParam().x, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Keno4MinTicket, CentredText,
    ::testing::Values(CentringCase{80, 12, 31.533334}, CentringCase{80, 30, 18.833335}, CentringCase{80, 24, 23.066668},
        CentringCase{80, 0, 40}, CentringCase{80, 200, 5}, CentringCase{58, 31, 29 - 31 * 1.411111 / 2},
        CentringCase{8, 0, 3}, CentringCase{8, 12, 3}));

} // namespace
} // namespace till::pdf::games
