// The fault flags the till's front-end tests start the simulator with.
#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

using nlohmann::json;

TEST(FaultsTest, UnauthorizedAnswers401ToEveryRequestSignInIncluded)
{
    // --unauthorized refuses even sign-in, with an envelope whose data is null.
    SimProcess sim{{"--unauthorized"}};
    SimClient client(sim.port());
    const Reply sign_in = client.sign_in(laura, password_of(laura));
    EXPECT_EQ(sign_in.status, 401);
    EXPECT_EQ(sign_in.body, (json{{"code", 401}, {"message", "No autorizado"}, {"data", nullptr}}));
    EXPECT_EQ(client.get("keno4min/games/active").status, 401);
}

TEST(FaultsTest, Fail500JsonAnswers500WithAnEnvelope)
{
    SimProcess sim{{"--fail-500-json"}};
    SimClient client(sim.port());
    const Reply reply = client.sign_in(laura, password_of(laura));
    EXPECT_EQ(reply.status, 500);
    // The JSON fault keeps a JSON content type and the usual envelope shape.
    EXPECT_NE(reply.content_type.find("application/json"), std::string::npos);
    EXPECT_EQ(reply.body, (json{{"code", 500}, {"message", "Error interno del servidor"}, {"data", nullptr}}));
}

TEST(FaultsTest, Fail500TextAnswers500WithABodyThatIsNoJson)
{
    SimProcess sim{{"--fail-500-text"}};
    SimClient client(sim.port());
    const Reply reply = client.get("keno4min/games/active");
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.content_type.find("application/json"), std::string::npos);
    // is_discarded marks a body that did not parse as JSON, while text keeps the raw answer.
    EXPECT_TRUE(reply.body.is_discarded()) << reply.text;
    EXPECT_FALSE(reply.text.empty());
}

TEST(FaultsTest, WrongCodeKeepsTheStatusButNotTheEnvelopeCode)
{
    SimProcess sim{{"--wrong-code"}};
    SimClient client(sim.port());
    const Reply sign_in = client.sign_in(laura, password_of(laura));
    EXPECT_EQ(sign_in.status, 200);
    // The HTTP status stays 200 while the envelope code becomes 400, with its own message.
    EXPECT_EQ(sign_in.body.at("code"), 400);
    EXPECT_EQ(sign_in.message(), "Código de respuesta inesperado");

    client.use_token(sign_in.data().at("access_token"));
    wait_for_betting(client, std::chrono::seconds{2});
    const Reply sale = client.put("keno4min/tickets/" + new_ticket_id(), {{"bets", json(Lines{line({1}, 500)})}});
    EXPECT_EQ(sale.status, 201);
    // A sale keeps its 201 status but its code is changed to 400 as well.
    EXPECT_EQ(sale.body.at("code"), 400);
    // A refusal keeps its own code.
    EXPECT_EQ(client.get("keno4min/tickets/" + new_ticket_id()).body.at("code"), 404);
}

TEST(FaultsTest, DelayHoldsEveryAnswerBack)
{
    SimProcess sim{{"--delay-ms", "400"}};
    SimClient client(sim.port());
    const auto start = std::chrono::steady_clock::now();
    const Reply reply = client.sign_in(laura, password_of(laura));
    // The delay is timed from before the request, so the whole exchange must take at least 400 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds{400});
    EXPECT_EQ(reply.status, 200);
}

TEST(FaultsTest, FaultPathLimitsTheFaultsToItsPaths)
{
    SimProcess sim{{"--fail-500-json", "--fault-path", "keno4min/tickets"}};
    SimClient client(sim.port());
    // Sign-in goes through, so auth/signin is outside the faulted path.
    client.sign_in_as(laura);
    EXPECT_EQ(client.get("keno4min/games/active").status, 200);
    const Reply sale = client.put("keno4min/tickets/" + new_ticket_id(), {{"bets", json(Lines{line({1}, 500)})}});
    EXPECT_EQ(sale.status, 500);
    EXPECT_EQ(sale.message(), "Error interno del servidor");
    // Both the ticket path with an id and the listing with a query string fall under
    // keno4min/tickets and fail.
    EXPECT_EQ(client.get("keno4min/tickets?" + whole_day_query("startedAt", "endedAt")).status, 500);
}

TEST(FaultsTest, UnusableSaleAnswerMakesTheSaleAndTheRepeatButAnswersFieldsOfTheWrongKind)
{
    SimProcess sim{{"--unusable-sale-answer", "--round-seconds", "900"}};
    SimClient client(sim.port());
    client.sign_in_as(laura);
    const std::string sold_id = new_ticket_id();
    const Reply sale = client.put("keno4min/tickets/" + sold_id, {{"bets", json(Lines{line({1, 2}, 500)})}});
    EXPECT_EQ(sale.status, 201);
    EXPECT_EQ(sale.body.at("code"), 201);
    EXPECT_TRUE(sale.data().at("cupon").is_number()) << sale.text;
    // The sale still succeeds with code 201, but cupon comes back as a number and round as a
    // string.
    EXPECT_TRUE(sale.data().at("round").is_string()) << sale.text;

    const Reply repeat = client.put("keno4min/tickets/" + sold_id + "/repeat/" + new_ticket_id(), json::object());
    EXPECT_EQ(repeat.body.at("code"), 201);
    EXPECT_TRUE(repeat.data().at("cupon").is_number()) << repeat.text;
    // The repeat also gives a numeric cupon, and bets as null.
    EXPECT_TRUE(repeat.data().at("bets").is_null()) << repeat.text;

    // Both tickets were made, with the coupon the answer gave as a number.
    const json sold = client.get("keno4min/tickets/" + sold_id).data();
    // The stored ticket keeps cupon as a digit string and round as a number; the answer gave the
    // same coupon as a number and the round as "#" and its number, so a stored round 4021 was
    // answered as "#4021".
    EXPECT_EQ(std::stoll(sold.at("cupon").get<std::string>()), sale.data().at("cupon").get<long long>());
    EXPECT_EQ("#" + std::to_string(sold.at("round").get<long long>()), sale.data().at("round"));
    const json listed = client.get("keno4min/tickets?" + whole_day_query("startedAt", "endedAt")).data();
    // Listing the day shows both the sale and its repeat.
    EXPECT_EQ(listed.at("tickets").size(), 2U);
}

} // namespace
} // namespace till::backoffice_sim::testing
