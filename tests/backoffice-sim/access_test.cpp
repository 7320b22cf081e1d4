// Sign-in and the bearer-token check, against the real simulator over HTTP.
#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

class AccessTest : public ::testing::Test {
protected:
    // gtest builds a fresh fixture for each test, so each test starts its own simulator; sim is
    // declared before client so its port is known when client is built.
    SimProcess sim;
    SimClient client{sim.port()};
};

TEST_F(AccessTest, SignInAnswersTheUserAndATokenThatOpensTheOtherEndpoints)
{
    const Reply reply = client.sign_in(laura, password_of(laura));
    ASSERT_EQ(reply.status, 200) << reply.text;
    // The envelope code repeats the HTTP status.
    EXPECT_EQ(reply.body.at("code"), 200);
    const auto& user = reply.data().at("user");
    EXPECT_EQ(user.at("userId"), "u-1001");
    EXPECT_EQ(user.at("userName"), "Laura Gómez");
    EXPECT_EQ(user.at("role"), "SELLER");
    EXPECT_EQ(user.at("isActive"), true);
    EXPECT_EQ(user.at("metadata"), (nlohmann::json{{"club_id", "club-centro"}, {"username", "laura"}}));
    const auto token = reply.data().at("access_token").get<std::string>();
    EXPECT_GE(token.size(), 32U);

    client.use_token(token);
    const Reply me = client.get("auth/me");
    ASSERT_EQ(me.status, 200) << me.text;
    // auth/me answers the very user object that sign-in returned.
    EXPECT_EQ(me.data(), user);
}

TEST_F(AccessTest, EachSignInGetsItsOwnToken)
{
    const Reply first = client.sign_in(laura, password_of(laura));
    const Reply second = client.sign_in(laura, password_of(laura));
    // Two sign-ins as the same user get different tokens, so a token does not follow from the user
    // alone.
    EXPECT_NE(first.data().at("access_token"), second.data().at("access_token"));
}

TEST_F(AccessTest, RefusedSignInsSayWhy)
{
    struct Case {
        nlohmann::json body;
        int status;
        std::string message;
    };
    // Wrong password, unknown user and a username differing only in case share one 401 message; an
    // unknown or missing client gets its own 400, an empty password and a numeric username count
    // as missing fields, and a body that is no object has its own message.
    const std::vector<Case> cases{
        {{{"username", "laura"}, {"password", "wrong"}, {"client", "Orvane"}}, 401, "Usuario o contraseña incorrectos"},
        {{{"username", "nobody"}, {"password", "Keno-Laura-24"}, {"client", "Orvane"}}, 401,
            "Usuario o contraseña incorrectos"},
        {{{"username", "Laura"}, {"password", "Keno-Laura-24"}, {"client", "Orvane"}}, 401,
            "Usuario o contraseña incorrectos"},
        {{{"username", "laura"}, {"password", "Keno-Laura-24"}, {"client", "Other"}}, 400, "Cliente no reconocido"},
        {{{"username", "laura"}, {"password", "Keno-Laura-24"}}, 400, "Falta el campo client"},
        {{{"password", "Keno-Laura-24"}, {"client", "Orvane"}}, 400, "Falta el campo username"},
        {{{"username", "laura"}, {"password", ""}, {"client", "Orvane"}}, 400, "Falta el campo password"},
        {{{"username", 7}, {"password", "Keno-Laura-24"}, {"client", "Orvane"}}, 400, "Falta el campo username"},
        {nlohmann::json::array({"laura"}), 400, "El cuerpo de la solicitud no es un objeto JSON válido"},
    };
    for (const auto& test : cases) {
        const Reply reply = client.post("auth/signin", test.body);
        EXPECT_EQ(reply.status, test.status) << test.body;
        // Refusals keep the envelope code equal to the status.
        EXPECT_EQ(reply.body.at("code"), test.status) << test.body;
        EXPECT_EQ(reply.message(), test.message) << test.body;
    }
}

TEST_F(AccessTest, AnInactiveUserSignsInAsInactiveAndIsRefusedEverywhereElse)
{
    const Reply reply = client.sign_in(pedro_inactive, password_of(pedro_inactive));
    ASSERT_EQ(reply.status, 200) << reply.text;
    // Sign-in itself succeeds for an inactive user and reports isActive false; the token it gives
    // then draws 403, not 401, elsewhere.
    EXPECT_EQ(reply.data().at("user").at("isActive"), false);

    client.use_token(reply.data().at("access_token"));
    for (const char* path : {"auth/me", "keno4min/games/active", "keno4min/clubs/club-centro/jackpot"}) {
        const Reply refused = client.get(path);
        EXPECT_EQ(refused.status, 403) << path;
        EXPECT_EQ(refused.message(), "Usuario inactivo") << path;
    }
}

TEST_F(AccessTest, EveryEndpointButSignInWantsAKnownToken)
{
    const std::vector<std::pair<std::string, std::string>> endpoints{
        {"GET", "auth/me"},
        {"GET", "core/orvanes/get_profit?" + whole_day_query("startDate", "endDate")},
        {"GET", "core/orvanes/reports/performance?" + whole_day_query("startDate", "endDate")},
        {"GET", "keno4min/games/some-id"},
        {"GET", "keno4min/games/active"},
        {"GET", "keno4min/games/latest"},
        {"GET", "keno4min/games?limit=6"},
        {"GET", "keno4min/tickets/01J0000000000000000000000X"},
        {"GET", "keno4min/tickets?" + whole_day_query("startedAt", "endedAt") + "&limit=15&cursor="},
        {"PUT", "keno4min/tickets/pay/01J0000000000000000000000X"},
        {"POST", "keno4min/tickets/pay_all"},
        {"PUT", "keno4min/tickets/cancel/01J0000000000000000000000X"},
        {"PUT", "keno4min/tickets/01J0000000000000000000000X"},
        {"PUT", "keno4min/tickets/01J0000000000000000000000X/repeat/01J0000000000000000000000Y"},
        {"GET", "keno4min/clubs/club-centro/jackpot"},
        {"GET", "keno4min/clubs/club-centro/get_jackpot_by_game_id/some-id"},
    };
    // Three tokens the simulator never issued, the empty one included; each endpoint must answer
    // 401 for each of them.
    for (const std::string token :
        {"", "not-a-token", "0000000000000000000000000000000000000000000000000000000000000000"}) {
        client.use_token(token);
        for (const auto& [method, path] : endpoints) {
            // Methods other than GET carry a gzip-compressed empty object with a gzip encoding, so
            // a body is present and the refusal comes from the token.
            const Reply reply
                = client.send_raw(method, path, method == "GET" ? "" : gzip("{}"), method == "GET" ? "" : "gzip");
            EXPECT_EQ(reply.status, 401) << method << ' ' << path << " with token '" << token << "'";
            // Every refusal carries a message.
            EXPECT_FALSE(reply.message().empty()) << method << ' ' << path;
        }
    }
}

TEST_F(AccessTest, AnOperatorSeesOnlyTheJackpotOfTheirOwnClub)
{
    // laura's metadata names club-centro, the one club she may read.
    client.sign_in_as(laura);
    EXPECT_EQ(client.get("keno4min/clubs/club-centro/jackpot").status, 200);

    const Reply other_club = client.get("keno4min/clubs/club-norte/jackpot");
    // A club that exists but is not hers gives 403; a club that does not exist gives 404.
    EXPECT_EQ(other_club.status, 403);
    EXPECT_EQ(other_club.message(), "No tiene acceso a este club");

    const Reply unknown_club = client.get("keno4min/clubs/club-sur/jackpot");
    EXPECT_EQ(unknown_club.status, 404);
    EXPECT_EQ(unknown_club.message(), "Club no encontrado");

    // The till sends an empty club while it has not read the stored user yet.
    const Reply empty_club = client.get("keno4min/clubs//jackpot");
    // An empty club segment is answered like an unknown club, with a message.
    EXPECT_EQ(empty_club.status, 404);
    EXPECT_FALSE(empty_club.message().empty());
}

} // namespace
} // namespace till::backoffice_sim::testing
