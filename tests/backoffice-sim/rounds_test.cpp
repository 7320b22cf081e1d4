// The round clock and the draws, with short rounds.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

using std::chrono::milliseconds;

// Rounds of 1.5 s whose bets close 0.5 s before the end keep each wait for a draw short.
class RoundsTest : public ::testing::Test {
protected:
    void SetUp() override { client.sign_in_as(laura); }

    SimProcess sim{{"--round-seconds", "1.5", "--close-seconds", "0.5"}};
    SimClient client{sim.port()};
};

// A draw is exactly 20 balls, all different, each from 1 to 80. The ASSERT on the count returns
// from this helper only, so the calling test goes on.
void expect_valid_draw(const nlohmann::json& game)
{
    const auto balls = game.at("balls").get<std::vector<int>>();
    ASSERT_EQ(balls.size(), 20U) << game;
    EXPECT_EQ(std::set<int>(balls.begin(), balls.end()).size(), 20U) << "balls repeat: " << game;
    EXPECT_TRUE(std::ranges::all_of(balls, [](int ball) { return ball >= 1 && ball <= 80; })) << game;
}

TEST_F(RoundsTest, TheActiveRoundFollowsTheLatestAndHasItsTimetable)
{
    const Reply active = client.get("keno4min/games/active");
    const Reply latest = client.get("keno4min/games/latest");
    ASSERT_EQ(active.status, 200);
    ASSERT_EQ(active.body.at("code"), 200);
    ASSERT_EQ(latest.status, 200);
    const auto& game = active.data();
    // A round drawn between the two reads moves both on by one.
    ASSERT_EQ(game.at("round").get<int>(), latest.data().at("round").get<int>() + 1);
    EXPECT_TRUE(game.at("balls").empty());
    EXPECT_FALSE(game.at("id").get<std::string>().empty());

    // With these options the active round runs 1500 ms from start to end and closes bets 500 ms
    // before its end. It starts at the instant the latest drawn round ended.
    const auto start = parse_instant(game.at("startAt"));
    const auto close = parse_instant(game.at("betsCloseAt"));
    const auto end = parse_instant(game.at("endAt"));
    EXPECT_EQ(end - start, milliseconds{1500});
    EXPECT_EQ(end - close, milliseconds{500});
    EXPECT_EQ(start, parse_instant(latest.data().at("endAt")));
    EXPECT_NO_THROW(parse_instant(game.at("createdAt")));
    // The latest round is already drawn, so it must carry a full draw while the active one has no
    // balls yet.
    expect_valid_draw(latest.data());
}

TEST_F(RoundsTest, EachRoundIsDrawnAtItsEndAndThenKeepsItsBalls)
{
    const auto active = client.get("keno4min/games/active").data();
    const std::string id = active.at("id");
    EXPECT_TRUE(active.at("balls").empty());

    // The wait returns once the latest round number reaches the active one's, and by then the
    // clock must be past that round's end.
    const auto latest = wait_for_draw(client, active.at("round"));
    EXPECT_GE(std::chrono::system_clock::now(), parse_instant(latest.at("endAt")));
    // Read by id after its draw, the round keeps its number and end time with its balls filled in.
    // The second read must match exactly, so the balls do not change once drawn.
    const Reply drawn = client.get("keno4min/games/" + id);
    ASSERT_EQ(drawn.status, 200) << drawn.text;
    EXPECT_EQ(drawn.data().at("round"), active.at("round"));
    EXPECT_EQ(drawn.data().at("endAt"), active.at("endAt"));
    expect_valid_draw(drawn.data());
    EXPECT_EQ(client.get("keno4min/games/" + id).data(), drawn.data());
}

TEST_F(RoundsTest, TheLastSixRoundsComeNewestFirstWithTheirDraws)
{
    const Reply games = client.get("keno4min/games?limit=6");
    ASSERT_EQ(games.status, 200) << games.text;
    const auto& list = games.data();
    // Six rounds are drawn before the first request, so the list is full at once.
    ASSERT_EQ(list.size(), 6U);
    for (std::size_t i = 0; i < list.size(); ++i) {
        expect_valid_draw(list[i]);
        if (i > 0) {
            // Newest first means each round number is one less than the one before it, with no
            // gaps.
            EXPECT_EQ(list[i].at("round").get<int>(), list[i - 1].at("round").get<int>() - 1);
        }
    }
    // The limit is honoured below the number of drawn rounds as well.
    EXPECT_EQ(client.get("keno4min/games?limit=2").data().size(), 2U);
}

TEST_F(RoundsTest, DrawsDiffer)
{
    const Reply games = client.get("keno4min/games?limit=6");
    std::set<std::vector<int>> draws;
    // Draws are compared as ordered vectors, so the same balls in another order would count as a
    // different draw. Six distinct entries are expected from six rounds.
    for (const auto& game : games.data()) {
        draws.insert(game.at("balls").get<std::vector<int>>());
    }
    EXPECT_EQ(draws.size(), 6U);
}

TEST_F(RoundsTest, BadRoundRequestsAreAnsweredWithAMessage)
{
    const Reply unknown = client.get("keno4min/games/no-such-round");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.message(), "Partida no encontrada");
    // Zero and 101 fall outside 1 to 100, "six" is no number, "-1" is negative and "6x" has
    // trailing characters, and all get the same 400 message.
    for (const char* limit : {"0", "101", "six", "-1", "6x"}) {
        const Reply bad = client.get(std::string{"keno4min/games?limit="} + limit);
        EXPECT_EQ(bad.status, 400) << limit;
        EXPECT_EQ(bad.message(), "El parámetro limit debe ser un número entero del 1 al 100") << limit;
    }
}

} // namespace
} // namespace till::backoffice_sim::testing
