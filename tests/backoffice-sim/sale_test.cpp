// Selling tickets and their settlement after the draw, with short rounds.
#include <algorithm>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "keno/keno_pay_table.hpp"
#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// Rounds of 3 s with bets closing 1 s before the end give a 2 s betting window per round. Each
// test signs in as a club-centro operator first.
class SaleTest : public ::testing::Test {
protected:
    void SetUp() override { client.sign_in_as(laura); }

    // Sales go through put, so the bet lines travel gzip-compressed as the till sends them.
    Reply sell(const std::string& id, const Lines& bets)
    {
        return client.put("keno4min/tickets/" + id, {{"bets", json(bets)}});
    }

    // A non-200 reply records a test failure here, but the reply's data is still read, and that
    // read throws when the body has none.
    json ticket(const std::string& id)
    {
        const Reply reply = client.get("keno4min/tickets/" + id);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.data();
    }

    SimProcess sim{{"--round-seconds", "3", "--close-seconds", "1"}};
    SimClient client{sim.port()};
};

TEST_F(SaleTest, ASaleIsPlacedInTheActiveRoundAndReadBackWhole)
{
    // The one-second margin keeps the sale inside the round read here, so the sale's round number
    // must match it.
    const json round = wait_for_betting(client, milliseconds{1000});
    const std::string id = new_ticket_id();
    const Lines bets{line({7, 3, 61}, 500), line({80}, 1000)};
    const Reply sale = sell(id, bets);
    ASSERT_EQ(sale.status, 201) << sale.text;
    EXPECT_EQ(sale.body.at("code"), 201);
    EXPECT_EQ(sale.data().at("round"), round.at("round"));
    const std::string cupon = sale.data().at("cupon");
    EXPECT_FALSE(cupon.empty());

    const json stored = ticket(id);
    EXPECT_EQ(stored.at("id"), id);
    EXPECT_EQ(stored.at("state"), "PENDING");
    EXPECT_EQ(stored.at("round"), round.at("round"));
    // The total is the sum of the line stakes, 500 + 1000 = 1500. Win and jackpot stay 0 and the
    // balls stay empty until the draw.
    EXPECT_EQ(stored.at("total"), 1500);
    EXPECT_EQ(stored.at("win"), 0);
    EXPECT_EQ(stored.at("jackpot"), 0);
    EXPECT_TRUE(stored.at("balls").empty());
    EXPECT_EQ(stored.at("bets"), json(bets));
    EXPECT_EQ(stored.at("cupon"), cupon);
    EXPECT_EQ(stored.at("createdBy"), "u-1001");
    // Payment fields are absent, not null, on a ticket that has not been paid.
    EXPECT_FALSE(stored.contains("datePay"));
    EXPECT_FALSE(stored.contains("payedBy"));
    const auto created = parse_instant(stored.at("createdAt"));
    EXPECT_LT(std::chrono::abs(created - std::chrono::system_clock::now()), std::chrono::seconds{5});

    // Each sale gets its own cupon, even with the same bets.
    EXPECT_NE(sell(new_ticket_id(), bets).data().at("cupon"), cupon);
}

TEST_F(SaleTest, BadSalesAreRefusedWithAMessageAndNothingIsStored)
{
    const std::string lines_rule = "Cada línea necesita de 1 a 10 números (nums)";
    const std::string numbers_rule = "Los números deben ser enteros del 1 al 80";
    const std::string money_rule
        = "El valor de cada línea (money) debe ser un número entero de pesos entre 0 y 1000000000000";
    const std::string bets_rule = "El ticket necesita al menos una línea de apuesta (bets)";
    struct Case {
        json body;
        std::string message;
    };
    // The cases cover a missing, empty or non-array bets, and lines with no numbers, 11 numbers or
    // no nums field. They also cover numbers outside 1 to 80, given as text or with a fraction,
    // and a repeated number. Stakes that are negative, fractional, textual, missing or one peso
    // over 10^12 are refused, as are a ticket whose stakes sum to zero and 101 lines, one more
    // than allowed.
    const std::vector<Case> cases{
        {json::object(), bets_rule},
        {{{"bets", json::array()}}, bets_rule},
        {{{"bets", "1,2,3"}}, bets_rule},
        {{{"bets", {line({}, 500)}}}, lines_rule},
        {{{"bets", {line({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 500)}}}, lines_rule},
        {{{"bets", {{{"money", 500}}}}}, lines_rule},
        {{{"bets", {line({0}, 500)}}}, numbers_rule},
        {{{"bets", {line({81}, 500)}}}, numbers_rule},
        {{{"bets", {{{"nums", {"5"}}, {"money", 500}}}}}, numbers_rule},
        {{{"bets", {{{"nums", {5.5}}, {"money", 500}}}}}, numbers_rule},
        {{{"bets", {line({4, 9, 4}, 500)}}}, "Los números de una línea no pueden repetirse"},
        {{{"bets", {line({4}, -1)}}}, money_rule},
        {{{"bets", {{{"nums", {4}}, {"money", 10.5}}}}}, money_rule},
        {{{"bets", {{{"nums", {4}}, {"money", "500"}}}}}, money_rule},
        {{{"bets", {{{"nums", {4}}}}}}, money_rule},
        {{{"bets", {line({4}, 1'000'000'000'001)}}}, money_rule},
        {{{"bets", {line({4}, 0), line({5}, 0)}}}, "El valor total del ticket debe ser mayor que cero"},
        {{{"bets", json(Lines(101, line({4}, 500)))}}, "Un ticket admite como máximo 100 líneas"},
    };
    wait_for_betting(client, milliseconds{1000});
    for (const auto& test : cases) {
        const std::string id = new_ticket_id();
        const Reply reply = client.put("keno4min/tickets/" + id, test.body);
        EXPECT_EQ(reply.status, 400) << test.body;
        EXPECT_EQ(reply.message(), test.message) << test.body;
        // A refused sale stores nothing under its id.
        EXPECT_EQ(client.get("keno4min/tickets/" + id).status, 404) << test.body;
    }
}

TEST_F(SaleTest, AStakeOfZeroOnOneLineIsAccepted)
{
    wait_for_betting(client, milliseconds{1000});
    // A zero stake is allowed on a line as long as the ticket total, here 500, stays above zero.
    EXPECT_EQ(sell(new_ticket_id(), {line({4}, 0), line({5}, 500)}).status, 201);
    // Whole numbers written with a fraction part are whole numbers all the same.
    EXPECT_EQ(
        client.put("keno4min/tickets/" + new_ticket_id(), json::parse(R"({"bets":[{"nums":[4.0],"money":500.0}]})"))
            .status,
        201);
}

TEST_F(SaleTest, TicketIdsMustBeFreshUlids)
{
    wait_for_betting(client, milliseconds{1000});
    const Lines bets{line({1}, 500)};
    for (const char* id : {"not-a-ulid", "01J000000000000000000000", "01J00000000000000000000000X",
             "01J000000000000000000000IL", "81J0000000000000000000000A", "01j0000000000000000000000a"}) {
        const Reply reply = sell(id, bets);
        EXPECT_EQ(reply.status, 400) << id;
        EXPECT_EQ(reply.message(), "El identificador del ticket no es un ULID válido") << id;
    }
    const std::string id = new_ticket_id();
    ASSERT_EQ(sell(id, bets).status, 201);
    // A second sale under an id already used is refused with 409 and leaves the first ticket's
    // bets untouched.
    const Reply again = sell(id, {line({2}, 900)});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.message(), "Ya existe un ticket con el identificador " + id);
    EXPECT_EQ(ticket(id).at("bets"), json(bets));
}

TEST_F(SaleTest, AfterTheCloseOfBetsTheRoundTakesNoSaleAndItsTicketsShowAsDrawing)
{
    // The short 300 ms margin still lets this sale in before the close, while keeping the later
    // wait for the close brief.
    const json round = wait_for_betting(client, milliseconds{300});
    const std::string id = new_ticket_id();
    ASSERT_EQ(sell(id, {line({1, 2}, 500)}).status, 201);

    const auto close = parse_instant(round.at("betsCloseAt"));
    const auto end = parse_instant(round.at("endAt"));
    // Sleeping 100 ms past the close puts the next sale in the closed part of the same round. The
    // check after it makes sure at least 300 ms remain before the end, so the refusal cannot come
    // from a change of round.
    std::this_thread::sleep_until(close + milliseconds{100});
    ASSERT_LT(std::chrono::system_clock::now() + milliseconds{300}, end) << "the test machine is too slow";
    const Reply late = sell(new_ticket_id(), {line({1, 2}, 500)});
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.message(), "La ronda #" + std::to_string(round.at("round").get<int>()) + " ya no recibe apuestas");
    // A ticket whose round has closed bets but is not drawn yet reads as DRAWING.
    EXPECT_EQ(ticket(id).at("state"), "DRAWING");
}

// Adds each line's stake times the pay-table multiplier for its count of numbers and of hits, and
// floors only the ticket's total, not each line.
double expected_prize(const json& bets, const std::vector<int>& balls)
{
    double prize = 0;
    for (const auto& bet : bets) {
        const auto nums = bet.at("nums").get<std::vector<int>>();
        const auto hits
            = std::ranges::count_if(nums, [&](int n) { return std::ranges::find(balls, n) != balls.end(); });
        prize
            += bet.at("money").get<double>() * till::keno::keno_multiplier(nums.size(), static_cast<std::size_t>(hits));
    }
    return std::floor(prize);
}

TEST_F(SaleTest, TheDrawSettlesEveryTicketOfItsRoundWithThePayTable)
{
    // The 1200 ms margin leaves time for five sales before the close.
    const json round = wait_for_betting(client, milliseconds{1200});
    // One line for each of the 80 numbers: exactly 20 hit, each paying 3.5 times 1001.
    const std::vector<Lines> slips{
        every_number_at(1001),
        {line({1}, 1001)},
        {line({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 700), line({11, 12, 13, 14, 15, 16, 17, 18}, 300)},
        {line({21, 22}, 500), line({31, 32, 33}, 500), line({41, 42, 43, 44}, 500), line({51, 52, 53, 54, 55}, 500)},
        {line({61, 62, 63, 64, 65, 66}, 250), line({71, 72, 73, 74, 75, 76, 77}, 250),
            line({2, 4, 6, 8, 10, 12, 14, 16, 18}, 100)},
    };
    // Together the slips use every line size from 1 to 10 numbers at several stakes, each checked
    // against expected_prize.
    std::vector<std::string> ids;
    for (const auto& slip : slips) {
        ids.push_back(new_ticket_id());
        ASSERT_EQ(sell(ids.back(), slip).status, 201);
    }
    const json latest = wait_for_draw(client, round.at("round"));
    // The draw is read from this round by its id, because the latest round returned by the wait
    // may already be a later one.
    const json drawn = client.get("keno4min/games/" + round.at("id").get<std::string>()).data();
    const auto balls = drawn.at("balls").get<std::vector<int>>();
    ASSERT_EQ(balls.size(), 20U);

    for (std::size_t i = 0; i < ids.size(); ++i) {
        const json settled = ticket(ids[i]);
        EXPECT_EQ(settled.at("balls"), drawn.at("balls")) << i;
        const double prize = expected_prize(json(slips[i]), balls);
        EXPECT_EQ(settled.at("win").get<double>(), prize) << i;
        // A ticket with any prize is WINNING, and one without is LOSS.
        EXPECT_EQ(settled.at("state"), prize > 0 ? "WINNING" : "LOSS") << i;
    }
    // Twenty hit lines at 3503.5 each sum to 70070, so this ticket pays the same on every draw.
    EXPECT_EQ(ticket(ids[0]).at("win"), 70070);
    // Half a peso is not paid: 3.5 x 1001 on a hit pays 3503.
    const bool one_drawn = std::ranges::find(balls, 1) != balls.end();
    EXPECT_EQ(ticket(ids[1]).at("win"), one_drawn ? 3503 : 0);
}

TEST_F(SaleTest, UnknownTicketsAndTicketsOfAnotherClubAreNotFound)
{
    wait_for_betting(client, milliseconds{1000});
    const std::string id = new_ticket_id();
    ASSERT_EQ(sell(id, {line({9}, 500)}).status, 201);

    const Reply unknown = client.get("keno4min/tickets/" + new_ticket_id());
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.message(), "Ticket no encontrado");

    // An operator of the same club can read the ticket, while an operator of club-norte gets 404,
    // as for an unknown id.
    SimClient colleague(sim.port());
    colleague.sign_in_as(andres);
    EXPECT_EQ(colleague.get("keno4min/tickets/" + id).status, 200);

    SimClient other_club(sim.port());
    other_club.sign_in_as(camila);
    EXPECT_EQ(other_club.get("keno4min/tickets/" + id).status, 404);
}

// Each jackpot test starts its own simulator, so it reads a club's jackpot from its starting
// value.
TEST(JackpotTest, AStakeThatFillsTheJackpotWinsItInItsRound)
{
    SimProcess sim{{"--round-seconds", "3", "--close-seconds", "1"}};
    SimClient client(sim.port());
    client.sign_in_as(camila);
    const json before = client.get("keno4min/clubs/club-norte/jackpot").data();
    // club-norte starts at 100 000, below its drop range of 500 000 to 1 500 000.
    EXPECT_EQ(before, (json{{"min", 500000}, {"max", 1500000}, {"value", 100000}}));

    const json round = wait_for_betting(client, milliseconds{1000});
    const std::string id = new_ticket_id();
    // 5 % of 40 000 000 takes the jackpot past its maximum, where it must drop.
    ASSERT_EQ(client.put("keno4min/tickets/" + id, {{"bets", {line({1, 2, 3}, 40'000'000)}}}).status, 201);
    const std::string game_id = round.at("id");
    // Before the draw the round names no jackpot winner: an empty cupon and a value of 0.
    const Reply not_yet = client.get("keno4min/clubs/club-norte/get_jackpot_by_game_id/" + game_id);
    ASSERT_EQ(not_yet.status, 200);
    EXPECT_EQ(not_yet.data(), (json{{"cupon", ""}, {"value", 0}}));

    wait_for_draw(client, round.at("round"));
    const json won = client.get("keno4min/tickets/" + id).data();
    // The prize is the starting 100 000 plus 5 % of 40 000 000 (2 000 000), which makes 2 100 000.
    // After the drop the club's value is back to 100 000.
    EXPECT_EQ(won.at("jackpot"), 2'100'000);
    EXPECT_EQ(won.at("state"), "WINNING");
    const Reply game_jackpot = client.get("keno4min/clubs/club-norte/get_jackpot_by_game_id/" + game_id);
    EXPECT_EQ(game_jackpot.data(), (json{{"cupon", won.at("cupon")}, {"value", 2'100'000}}));
    EXPECT_EQ(client.get("keno4min/clubs/club-norte/jackpot").data().at("value"), 100000);

    // The round active after the draw has no jackpot, and an unknown game id gives 404.
    const Reply other_round = client.get("keno4min/clubs/club-norte/get_jackpot_by_game_id/"
        + client.get("keno4min/games/active").data().at("id").get<std::string>());
    EXPECT_EQ(other_round.data(), (json{{"cupon", ""}, {"value", 0}}));
    const Reply unknown = client.get("keno4min/clubs/club-norte/get_jackpot_by_game_id/no-such-game");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.message(), "Partida no encontrada");
}

TEST(JackpotTest, StakesBelowTheDropRangeGrowTheJackpotAtTheDraw)
{
    SimProcess sim{{"--round-seconds", "3", "--close-seconds", "1"}};
    SimClient client(sim.port());
    client.sign_in_as(laura);
    const json round = wait_for_betting(client, milliseconds{1000});
    ASSERT_EQ(client.put("keno4min/tickets/" + new_ticket_id(), {{"bets", {line({1}, 100'000)}}}).status, 201);
    const std::string cancelled = new_ticket_id();
    ASSERT_EQ(client.put("keno4min/tickets/" + cancelled, {{"bets", {line({1}, 900'000)}}}).status, 201);
    // Cancelling before the close keeps the 900 000 stake out, where 5 % would have added 45 000.
    ASSERT_EQ(client.put("keno4min/tickets/cancel/" + cancelled, json::object()).status, 200);
    // The 100 000 that played adds 5 000, so 205 000 means club-centro is taken to start at 200
    // 000.
    wait_for_draw(client, round.at("round"));
    // 5 % of the stake that played; the cancelled ticket's stake does not count.
    EXPECT_EQ(client.get("keno4min/clubs/club-centro/jackpot").data().at("value"), 205000);
}

} // namespace
} // namespace till::backoffice_sim::testing
