/*
 * Pins the keno pay table and the views derived from it. These are the multiplier for each count
 * of picks and hits, the top multiplier per count of picks, and the JSON copy of the table.
 * KenoPayTable is indexed by hits first, then by picks minus one, which the loops below rely on.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "keno/keno_pay_table.hpp"

namespace till::keno {
namespace {

TEST(KenoPayTable, HighestMultiplierIsAllPicksHit)
{
    // Zero, eleven and twelve picks have no payout, so their top multiplier is 0.
    const double expected[] = {0, 3.5, 10, 50, 100, 150, 500, 1000, 2000, 5000, 10000, 0, 0};
    for (std::size_t picks = 0; picks <= 12; ++picks) {
        EXPECT_EQ(keno_highest_multiplier(picks), expected[picks]) << picks << " picks";
    }
}

TEST(KenoPayTable, PaysByPicksAndHits)
{
    // Five of five pays 150 times, so a stake of 100 returns 15000.
    EXPECT_EQ(100 * keno_multiplier(5, 5), 15000);
    EXPECT_EQ(keno_multiplier(5, 2), 1);
    EXPECT_EQ(keno_multiplier(5, 1), 0);
    EXPECT_EQ(keno_multiplier(8, 0), 1);
    EXPECT_EQ(keno_multiplier(10, 0), 2);
    EXPECT_EQ(keno_multiplier(7, 4), 4);
    EXPECT_EQ(keno_multiplier(8, 4), 5);
    EXPECT_EQ(keno_multiplier(9, 6), 25);
    EXPECT_EQ(keno_multiplier(10, 6), 30);
    // Counts outside the table give 0 rather than failing: no picks, or 11 hits, which is past the
    // last row.
    EXPECT_EQ(keno_multiplier(0, 0), 0);
    EXPECT_EQ(keno_multiplier(3, 11), 0);
}

TEST(KenoPayTable, MoreHitsThanPicksNeverPay)
{
    for (std::size_t hits = 0; hits < KenoPayTable.size(); ++hits) {
        // Picks below hits is the impossible half of the table.
        for (std::size_t picks = 1; picks < hits; ++picks) {
            EXPECT_EQ(KenoPayTable[hits][picks - 1], 0) << hits << " hits of " << picks;
        }
    }
}

TEST(KenoPayTable, JsonIsElevenRowsOfTenNumbersAsTheTableHoldsThem)
{
    const auto json = keno_pay_table_json();
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 11u);
    for (std::size_t hits = 0; hits < json.size(); ++hits) {
        ASSERT_EQ(json[hits].size(), 10u);
        for (std::size_t column = 0; column < 10; ++column) {
            EXPECT_EQ(json[hits][column].get<double>(), KenoPayTable[hits][column]);
        }
    }
}

} // namespace
} // namespace till::keno
