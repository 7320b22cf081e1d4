// The shift's ticket list, page by page with cursors.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// The 60-second rounds keep every sale of a test in one betting round. SetUp waits up to five
// seconds for betting to be open before any test sells.
class TicketListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.sign_in_as(laura);
        wait_for_betting(client, std::chrono::seconds{5});
    }

    // Ticket i bets on number i % 80 + 1 with a stake of 100 + i. For example, i = 0 gives number
    // 1 at 100, and i = 81 gives number 2 at 181.
    std::vector<std::string> sell(SimClient& seller, int count)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            ids.push_back(new_ticket_id());
            const Reply reply
                = seller.put("keno4min/tickets/" + ids.back(), {{"bets", json(Lines{line({i % 80 + 1}, 100 + i)})}});
            EXPECT_EQ(reply.status, 201) << reply.text;
        }
        return ids;
    }

    // The first page is asked for with an empty cursor. The default period is the whole day.
    Reply page(const std::string& cursor, const std::string& period = whole_day_query("startedAt", "endedAt"))
    {
        return client.get("keno4min/tickets?" + period + "&limit=15&cursor=" + cursor);
    }

    SimProcess sim{{"--round-seconds", "60"}};
    SimClient client{sim.port()};
};

// Throws through at() if the reply has no data or tickets, and keeps the page's order.
std::vector<std::string> ids_of(const Reply& reply)
{
    std::vector<std::string> ids;
    for (const auto& ticket : reply.data().at("tickets")) {
        ids.push_back(ticket.at("id"));
    }
    return ids;
}

// Pages of 15, 15 and 2 add up to the test's own 32 sales, so the colleague's 3 are left out. The
// listed ids must equal the sale order reversed.
TEST_F(TicketListTest, PagesOfFifteenComeNewestFirstUntilAnEmptyCursor)
{
    std::vector<std::string> sold = sell(client, 32);
    SimClient colleague(sim.port());
    colleague.sign_in_as(andres);
    sell(colleague, 3);

    std::vector<std::string> listed;
    std::string cursor;
    std::vector<std::size_t> sizes;
    do {
        const Reply reply = page(cursor);
        ASSERT_EQ(reply.status, 200) << reply.text;
        const auto ids = ids_of(reply);
        sizes.push_back(ids.size());
        listed.insert(listed.end(), ids.begin(), ids.end());
        cursor = reply.data().at("cursor");
    } while (!cursor.empty() && sizes.size() < 10);

    EXPECT_EQ(sizes, (std::vector<std::size_t>{15, 15, 2}));
    std::ranges::reverse(sold);
    EXPECT_EQ(listed, sold);
}

// Thirty tickets fill exactly two pages. The second page returns an empty cursor rather than
// leading to a third, empty page.
TEST_F(TicketListTest, AFullLastPageEndsThePaging)
{
    sell(client, 30);
    const Reply first = page("");
    const std::string cursor = first.data().at("cursor");
    ASSERT_FALSE(cursor.empty());
    const Reply second = page(cursor);
    EXPECT_EQ(ids_of(second).size(), 15U);
    EXPECT_EQ(second.data().at("cursor"), "");
}

// The cursor fixes a position in the list. After 4 new sales the second page is unchanged, and the
// new tickets appear only on the first.
TEST_F(TicketListTest, NewSalesDoNotShiftTheLaterPages)
{
    sell(client, 20);
    const Reply first = page("");
    const std::string cursor = first.data().at("cursor");
    const auto before = ids_of(page(cursor));
    sell(client, 4);
    EXPECT_EQ(ids_of(page(cursor)), before);
    EXPECT_EQ(ids_of(page("")).size(), 15U);
}

// The earlier window ends 15 ms before the first sale and must come back empty with an empty
// cursor. The second window brackets all 3 sales.
TEST_F(TicketListTest, OnlyTicketsCreatedInThePeriodAreListed)
{
    const auto before_sales = std::chrono::system_clock::now() - milliseconds{5};
    sell(client, 3);
    const auto moment = std::chrono::system_clock::now();
    const Reply earlier = page(
        "", period_query("startedAt", "endedAt", moment - std::chrono::hours{2}, before_sales - milliseconds{10}));
    ASSERT_EQ(earlier.status, 200);
    EXPECT_TRUE(earlier.data().at("tickets").empty());
    EXPECT_EQ(earlier.data().at("cursor"), "");
    EXPECT_EQ(
        ids_of(page("", period_query("startedAt", "endedAt", before_sales, moment + milliseconds{5}))).size(), 3U);
}

// Without limit a page holds 15 of the 20 tickets. With limit=4 it holds 4.
TEST_F(TicketListTest, TheLimitIsFifteenUnlessGiven)
{
    sell(client, 20);
    const std::string period = whole_day_query("startedAt", "endedAt");
    EXPECT_EQ(client.get("keno4min/tickets?" + period).data().at("tickets").size(), 15U);
    EXPECT_EQ(client.get("keno4min/tickets?" + period + "&limit=4").data().at("tickets").size(), 4U);
}

// Each bad query must give 400 and its message. limit=0 is outside the range from 1 to 100, and
// both cursors, one free text and one shaped like a number and an id, are rejected.
TEST_F(TicketListTest, BadListRequestsAreAnsweredWithAMessage)
{
    sell(client, 2);
    const std::string start = "startedAt=2024-01-01T00:00:00.000Z";
    const std::string end = "endedAt=2030-01-01T00:00:00.000Z";
    struct Case {
        std::string query;
        std::string message;
    };
    const std::vector<Case> cases{
        {end, "Falta el parámetro startedAt"},
        {start, "Falta el parámetro endedAt"},
        {"startedAt=2024-13-01T00:00:00.000Z&" + end, "La fecha startedAt no es una fecha ISO 8601 válida"},
        {start + "&endedAt=2023-01-01T00:00:00Z", "La fecha de inicio es posterior a la fecha de fin"},
        {start + "&" + end + "&limit=0", "El parámetro limit debe ser un número entero del 1 al 100"},
        {start + "&" + end + "&cursor=nonsense", "Cursor inválido"},
        {start + "&" + end + "&cursor=12_01J00000000000000000000000", "Cursor inválido"},
    };
    for (const auto& test : cases) {
        const Reply reply = client.get("keno4min/tickets?" + test.query);
        EXPECT_EQ(reply.status, 400) << test.query;
        EXPECT_EQ(reply.message(), test.message) << test.query;
    }
    // Offsets other than "Z" are read as well.
    EXPECT_EQ(client.get("keno4min/tickets?startedAt=2024-01-01T00:00:00-05:00&" + end).status, 200);
}

// Starts a simulator that preloads 40 tickets for one operator. It pages through them all and
// checks that each one is settled, has 20 balls and a total of 500, and that createdAt strictly
// decreases from each ticket to the next.
TEST(PreloadedShiftTest, TheOperatorsShiftStartsWithThatManySettledTicketsNewestFirst)
{
    SimProcess sim{{"--round-seconds", "60", "--preload-tickets", "laura:40"}};
    SimClient client{sim.port()};
    client.sign_in_as(laura);
    std::vector<json> listed;
    std::string cursor;
    do {
        const Reply reply
            = client.get("keno4min/tickets?" + whole_day_query("startedAt", "endedAt") + "&limit=15&cursor=" + cursor);
        ASSERT_EQ(reply.status, 200) << reply.text;
        for (const auto& ticket : reply.data().at("tickets")) {
            listed.push_back(ticket);
        }
        cursor = reply.data().at("cursor");
    } while (!cursor.empty());
    ASSERT_EQ(listed.size(), 40U);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_TRUE(listed[i].at("state") == "LOSS" || listed[i].at("state") == "WINNING") << listed[i];
        EXPECT_EQ(listed[i].at("balls").size(), 20U);
        EXPECT_EQ(listed[i].at("total"), 500);
        if (i > 0) {
            EXPECT_GT(listed[i - 1].at("createdAt").get<std::string>(), listed[i].at("createdAt").get<std::string>());
        }
    }
    // Another operator's shift is untouched, and a preloaded ticket can be repeated like any other.
    SimClient colleague{sim.port()};
    colleague.sign_in_as(andres);
    // The colleague's list for the same day is empty, so the preload affects only the named
    // operator.
    EXPECT_TRUE(
        colleague.get("keno4min/tickets?" + whole_day_query("startedAt", "endedAt")).data().at("tickets").empty());
    // A repeat needs an open betting round, so the test waits for one before repeating the newest
    // preloaded ticket.
    wait_for_betting(client, milliseconds{2000});
    const Reply repeat = client.put(
        "keno4min/tickets/" + listed[0].at("id").get<std::string>() + "/repeat/" + new_ticket_id(), json::object());
    EXPECT_EQ(repeat.status, 201) << repeat.text;
}

} // namespace
} // namespace till::backoffice_sim::testing
