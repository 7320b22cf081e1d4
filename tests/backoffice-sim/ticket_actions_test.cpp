// Repeat, cancel, pay and pay all, and the rules that refuse them.
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// Short rounds let one test sell, close and draw a round within a few seconds.
class TicketActionsTest : public ::testing::Test {
protected:
    void SetUp() override { client.sign_in_as(laura); }

    std::string sell(const Lines& bets)
    {
        const std::string id = new_ticket_id();
        const Reply reply = client.put("keno4min/tickets/" + id, {{"bets", json(bets)}});
        EXPECT_EQ(reply.status, 201) << reply.text;
        return id;
    }

    json ticket(const std::string& id) { return client.get("keno4min/tickets/" + id).data(); }

    Reply pay(const std::string& id) { return client.put("keno4min/tickets/pay/" + id, json::object()); }
    Reply cancel(const std::string& id) { return client.put("keno4min/tickets/cancel/" + id, json::object()); }
    // A window of one hour on each side of now covers every ticket sold during the test.
    Reply pay_all()
    {
        const auto moment = std::chrono::system_clock::now();
        return client.post("keno4min/tickets/pay_all",
            {{"startDate", iso(moment - std::chrono::hours{1})}, {"endDate", iso(moment + std::chrono::hours{1})}});
    }

    SimProcess sim{{"--round-seconds", "3", "--close-seconds", "1"}};
    SimClient client{sim.port()};
};

// The original is sold and drawn in one round. It is then repeated by a different operator, so the
// checks can tell the repeat's round and creator apart from the original's.
TEST_F(TicketActionsTest, ARepeatIsANewTicketWithTheSameBetsInTheActiveRound)
{
    const json first_round = wait_for_betting(client, milliseconds{1000});
    const Lines bets{line({5, 6, 7}, 700), line({40}, 300)};
    const std::string original = sell(bets);
    wait_for_draw(client, first_round.at("round"));

    SimClient colleague(sim.port());
    colleague.sign_in_as(andres);
    // Waiting for betting again gives the round after the draw, where the repeat must land.
    const json round = wait_for_betting(client, milliseconds{1000});
    const std::string repeated = new_ticket_id();
    const Reply reply = colleague.put("keno4min/tickets/" + original + "/repeat/" + repeated, json::object());
    ASSERT_EQ(reply.status, 201) << reply.text;
    EXPECT_EQ(reply.body.at("code"), 201);
    EXPECT_EQ(reply.data().at("round"), round.at("round"));
    EXPECT_EQ(reply.data().at("bets"), json(bets));
    // A repeat gets its own cupon; only the bets are copied.
    EXPECT_NE(reply.data().at("cupon"), ticket(original).at("cupon"));

    const json copy = ticket(repeated);
    EXPECT_EQ(copy.at("state"), "PENDING");
    EXPECT_EQ(copy.at("cupon"), reply.data().at("cupon"));
    // The total of 1000 is the sum of the two lines, 700 + 300.
    EXPECT_EQ(copy.at("total"), 1000);
    // createdBy is the user who made the repeat, not the seller of the original.
    EXPECT_EQ(copy.at("createdBy"), "u-1002");
}

TEST_F(TicketActionsTest, RefusedRepeatsSayWhy)
{
    wait_for_betting(client, milliseconds{1000});
    const std::string original = sell({line({1}, 500)});
    const std::string taken = sell({line({2}, 500)});
    struct Case {
        std::string path;
        int status;
        std::string message;
    };
    // The cases are an unknown original (404), a target id that is already taken (409) and a
    // malformed target id (400).
    const std::vector<Case> cases{
        {new_ticket_id() + "/repeat/" + new_ticket_id(), 404, "Ticket no encontrado"},
        {original + "/repeat/" + taken, 409, "Ya existe un ticket con el identificador " + taken},
        {original + "/repeat/not-a-ulid", 400, "El identificador del ticket no es un ULID válido"},
    };
    for (const auto& test : cases) {
        const Reply reply = client.put("keno4min/tickets/" + test.path, json::object());
        EXPECT_EQ(reply.status, test.status) << test.path;
        EXPECT_EQ(reply.message(), test.message) << test.path;
    }
    // A user of another club gets 404, so another club's ticket looks missing rather than
    // forbidden.
    SimClient other_club(sim.port());
    other_club.sign_in_as(camila);
    EXPECT_EQ(
        other_club.put("keno4min/tickets/" + original + "/repeat/" + new_ticket_id(), json::object()).status, 404);
}

TEST_F(TicketActionsTest, APendingTicketIsCancelledOnceAndItsStakeGoesBack)
{
    const json round = wait_for_betting(client, milliseconds{1000});
    const std::string id = sell({line({3, 4}, 1200)});
    const Reply reply = cancel(id);
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.message(), "Ticket cancelado correctamente");
    const json cancelled = ticket(id);
    EXPECT_EQ(cancelled.at("state"), "CANCELED");
    // A cancelled ticket keeps its whole stake of 1200 in win, and datePay is stamped at the
    // moment of cancelling.
    EXPECT_EQ(cancelled.at("win"), 1200);
    ASSERT_TRUE(cancelled.contains("datePay"));
    EXPECT_LT(std::chrono::abs(parse_instant(cancelled.at("datePay")) - std::chrono::system_clock::now()),
        std::chrono::seconds{5});

    const Reply again = cancel(id);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.message(), "El ticket ya está cancelado");

    // After the draw the ticket is still CANCELED with the same win, so the draw does not settle a
    // cancelled ticket again.
    wait_for_draw(client, round.at("round"));
    const json after_draw = ticket(id);
    EXPECT_EQ(after_draw.at("state"), "CANCELED");
    EXPECT_EQ(after_draw.at("win"), 1200);
    EXPECT_EQ(pay(id).message(), "El ticket está cancelado");
}

TEST_F(TicketActionsTest, OnlyPendingTicketsOfAnOpenRoundCanBeCancelled)
{
    const json round = wait_for_betting(client, milliseconds{300});
    const std::string closing = sell({line({3}, 500)});
    const std::string winner = sell(every_number_at(100));
    // Sleeping until 100 ms past betsCloseAt reaches the window where betting is closed but the
    // round is not yet drawn.
    std::this_thread::sleep_until(parse_instant(round.at("betsCloseAt")) + milliseconds{100});
    const Reply late = cancel(closing);
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.message(), "La ronda del ticket ya cerró sus apuestas");

    wait_for_draw(client, round.at("round"));
    // Once drawn, the ticket is no longer pending, which gives a different refusal from the
    // closed-betting case.
    const Reply drawn = cancel(winner);
    EXPECT_EQ(drawn.status, 409);
    EXPECT_EQ(drawn.message(), "Solo se pueden cancelar tickets pendientes");
    EXPECT_EQ(cancel(new_ticket_id()).status, 404);
}

TEST_F(TicketActionsTest, AWinningTicketIsPaidOnceByTheCashier)
{
    const json round = wait_for_betting(client, milliseconds{1000});
    const std::string winner = sell(every_number_at(100));
    // Paying before the draw is refused, so the same ticket can still be paid afterwards.
    const Reply early = pay(winner);
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(early.message(), "El ticket aún no ha sido sorteado");
    wait_for_draw(client, round.at("round"));

    SimClient colleague(sim.port());
    colleague.sign_in_as(andres);
    const Reply paid = colleague.put("keno4min/tickets/pay/" + winner, json::object());
    ASSERT_EQ(paid.status, 200) << paid.text;
    EXPECT_EQ(paid.body.at("code"), 200);
    const json record = ticket(winner);
    EXPECT_EQ(record.at("state"), "PAYED");
    // payedBy records the display name of the operator who paid, not of the seller.
    EXPECT_EQ(record.at("win"), 7000);
    EXPECT_EQ(record.at("payedBy"), "Andrés Rojas");
    EXPECT_TRUE(record.contains("datePay"));

    // A second payment is refused, and an unknown id gives 404.
    const Reply twice = pay(winner);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.message(), "El ticket ya fue pagado");
    EXPECT_EQ(pay(new_ticket_id()).status, 404);
}

TEST_F(TicketActionsTest, ALosingTicketHasNothingToPay)
{
    const json round = wait_for_betting(client, milliseconds{1000});
    // One-number tickets on ten numbers: at least one of them misses the draw.
    std::vector<std::string> ids;
    for (int number = 1; number <= 10; ++number) {
        ids.push_back(sell({line({number}, 500)}));
    }
    wait_for_draw(client, round.at("round"));
    // find_if fetches each ticket in turn and stops at the first LOSS. The ASSERT keeps *loser
    // from being read when none is found.
    const auto loser
        = std::ranges::find_if(ids, [&](const std::string& id) { return ticket(id).at("state") == "LOSS"; });
    ASSERT_NE(loser, ids.end());
    const Reply reply = pay(*loser);
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(reply.message(), "El ticket no tiene premio");
    // The refused payment leaves the state as LOSS.
    EXPECT_EQ(ticket(*loser).at("state"), "LOSS");
}

TEST_F(TicketActionsTest, PayAllPaysEveryWinningTicketOfThePeriodOnce)
{
    SimClient colleague(sim.port());
    colleague.sign_in_as(andres);
    const json round = wait_for_betting(client, milliseconds{1000});
    // Both tickets cover every number. They are expected to pay 7000 and 14000, which is what the
    // starting value of expected_total adds up.
    const std::vector<std::string> winners{sell(every_number_at(100)), sell(every_number_at(200))};
    std::vector<std::string> others;
    for (int number = 1; number <= 5; ++number) {
        others.push_back(sell({line({number}, 100)}));
    }
    const std::string colleagues = new_ticket_id();
    // This winner belongs to the colleague, so pay_all called by the test's client must leave it
    // WINNING.
    ASSERT_EQ(colleague.put("keno4min/tickets/" + colleagues, {{"bets", json(every_number_at(100))}}).status, 201);
    wait_for_draw(client, round.at("round"));

    long long expected_total = 7000 + 14000;
    int expected_count = 2;
    // The single-number tickets may or may not win, so their wins are read back after the draw
    // instead of being fixed in advance.
    for (const auto& id : others) {
        if (ticket(id).at("state") == "WINNING") {
            expected_total += ticket(id).at("win").get<long long>();
            ++expected_count;
        }
    }
    const Reply reply = pay_all();
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.data(), (json{{"ticketsPaid", expected_count}, {"totalPaid", expected_total}}));
    for (const auto& id : winners) {
        EXPECT_EQ(ticket(id).at("state"), "PAYED");
        EXPECT_EQ(ticket(id).at("payedBy"), "Laura Gómez");
    }
    // Only the caller's own tickets are paid.
    EXPECT_EQ(ticket(colleagues).at("state"), "WINNING");

    // A second pay_all over the same period finds nothing left to pay.
    EXPECT_EQ(pay_all().data(), (json{{"ticketsPaid", 0}, {"totalPaid", 0}}));
}

TEST_F(TicketActionsTest, PayAllWantsAPeriod)
{
    struct Case {
        json body;
        std::string message;
    };
    // A non-string startDate (5) is reported as missing, not as a bad date.
    const std::vector<Case> cases{
        {json::object(), "Falta el parámetro startDate"},
        {{{"startDate", "2024-01-01T00:00:00.000Z"}}, "Falta el parámetro endDate"},
        {{{"startDate", "yesterday"}, {"endDate", "2024-01-01T00:00:00.000Z"}},
            "La fecha startDate no es una fecha ISO 8601 válida"},
        {{{"startDate", 5}, {"endDate", "2024-01-01T00:00:00.000Z"}}, "Falta el parámetro startDate"},
        {{{"startDate", "2024-01-02T00:00:00.000Z"}, {"endDate", "2024-01-01T00:00:00.000Z"}},
            "La fecha de inicio es posterior a la fecha de fin"},
    };
    for (const auto& test : cases) {
        const Reply reply = client.post("keno4min/tickets/pay_all", test.body);
        EXPECT_EQ(reply.status, 400) << test.body;
        EXPECT_EQ(reply.message(), test.message) << test.body;
    }
}

} // namespace
} // namespace till::backoffice_sim::testing
