// Balance, profit and the performance report of a period.
#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// Each test starts its own simulator with 3-second rounds and a 1-second close, and SetUp signs
// the client in before the test body runs.
class TakingsTest : public ::testing::Test {
protected:
    void SetUp() override { client.sign_in_as(laura); }

    // The status is checked with EXPECT, not ASSERT, so the id still comes back and the test goes
    // on.
    std::string sell(SimClient& seller, const Lines& bets)
    {
        const std::string id = new_ticket_id();
        EXPECT_EQ(seller.put("keno4min/tickets/" + id, {{"bets", json(bets)}}).status, 201);
        return id;
    }

    // The period is a query string that is already built. The figures come from the data part of
    // the reply.
    json profit(SimClient& of, const std::string& period)
    {
        const Reply reply = of.get("core/orvanes/get_profit?" + period);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.data();
    }
    json report(SimClient& of, const std::string& period)
    {
        const Reply reply = of.get("core/orvanes/reports/performance?" + period);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.data();
    }

    // sim is declared before client, so it is constructed first and sim.port() is already known
    // when client is built.
    SimProcess sim{{"--round-seconds", "3", "--close-seconds", "1"}};
    SimClient client{sim.port()};
};

// Each balance asserted here is 1,000,000 minus the profit. After the sales it is 1,000,000 - 9000
// = 991,000, and after the 7000 payout it is 1,000,000 - 2000 = 998,000.
TEST_F(TakingsTest, SalesCancelsAndPaymentsMoveTheFiguresOfTheirPeriod)
{
    const std::string today = whole_day_query("startDate", "endDate");
    EXPECT_EQ(profit(client, today), (json{{"balance", 1'000'000}, {"profit", 0}}));
    EXPECT_EQ(report(client, today), (json{{"income", 0}, {"paid", 0}, {"profits", 0}}));

    const json round = wait_for_betting(client, milliseconds{1000});
    // Backdating by 5 ms, and ending the earlier window 10 ms before that, keeps every sale
    // outside the earlier period.
    const auto before_sales = std::chrono::system_clock::now() - milliseconds{5};
    sell(client, {line({1, 2}, 1000)});
    const std::string cancelled = sell(client, {line({3}, 2000)});
    const std::string winner = sell(client, every_number_at(100));
    // The cancelled 2000 stake counts in neither figure: the income of 9000 comes only from the
    // two tickets that stay sold.
    ASSERT_EQ(client.put("keno4min/tickets/cancel/" + cancelled, json::object()).status, 200);
    EXPECT_EQ(profit(client, today), (json{{"balance", 991'000}, {"profit", 9000}}));
    EXPECT_EQ(report(client, today), (json{{"income", 9000}, {"paid", 0}, {"profits", 9000}}));

    // The winner can only be paid after its round is drawn.
    wait_for_draw(client, round.at("round"));
    ASSERT_EQ(client.put("keno4min/tickets/pay/" + winner, json::object()).status, 200);
    EXPECT_EQ(profit(client, today), (json{{"balance", 998'000}, {"profit", 2000}}));
    EXPECT_EQ(report(client, today), (json{{"income", 9000}, {"paid", 7000}, {"profits", 2000}}));

    const std::string earlier
        = period_query("startDate", "endDate", before_sales - std::chrono::hours{3}, before_sales - milliseconds{10});
    EXPECT_EQ(profit(client, earlier), (json{{"balance", 1'000'000}, {"profit", 0}}));
    EXPECT_EQ(report(client, earlier), (json{{"income", 0}, {"paid", 0}, {"profits", 0}}));

    // The colleague's figures are unchanged, so profit is kept per operator, not per simulator.
    SimClient colleague(sim.port());
    colleague.sign_in_as(andres);
    EXPECT_EQ(profit(colleague, today), (json{{"balance", 1'000'000}, {"profit", 0}}));
}

// The cases run in the order the checks apply: a missing startDate, then a missing endDate, then a
// bad format (a date without a time), then a start after the end. Both paths must give the same
// messages.
TEST_F(TakingsTest, BadPeriodsAreAnsweredWithAMessage)
{
    for (const char* path : {"core/orvanes/get_profit", "core/orvanes/reports/performance"}) {
        const std::vector<std::pair<std::string, std::string>> cases{
            {"", "Falta el parámetro startDate"},
            {"?startDate=2024-01-01T00:00:00.000Z", "Falta el parámetro endDate"},
            {"?startDate=2024-01-01&endDate=2024-01-02T00:00:00.000Z",
                "La fecha startDate no es una fecha ISO 8601 válida"},
            {"?startDate=2024-01-03T00:00:00.000Z&endDate=2024-01-02T00:00:00.000Z",
                "La fecha de inicio es posterior a la fecha de fin"},
        };
        for (const auto& [query, message] : cases) {
            const Reply reply = client.get(path + query);
            EXPECT_EQ(reply.status, 400) << path << query;
            EXPECT_EQ(reply.message(), message) << path << query;
        }
    }
}

} // namespace
} // namespace till::backoffice_sim::testing
