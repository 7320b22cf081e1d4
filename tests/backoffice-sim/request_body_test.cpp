// Request bodies: gzip as the till sends them, plain, broken or oversized.
#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

using std::chrono::milliseconds;

// Each test starts its own simulator with 60-second rounds and a client signed in as a club-centro
// operator, so the sales in the tests land in an open round.
class RequestBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.sign_in_as(laura);
        // The five-second margin leaves room for every sale of a test before bets close; a sale
        // after the close would be refused with 409 instead of the status under test.
        wait_for_betting(client, std::chrono::seconds{5});
    }

    SimProcess sim{{"--round-seconds", "60"}};
    SimClient client{sim.port()};
};

const std::string sale_body = R"({"bets":[{"nums":[10,20,30],"money":2500}]})";

TEST_F(RequestBodyTest, GzipAndPlainBodiesAreReadAlike)
{
    // The same sale goes once gzip-compressed with a gzip Content-Encoding and once as plain text
    // with no encoding header, and each must store a ticket of total 2500.
    for (const auto& [body, encoding] : {std::pair{gzip(sale_body), "gzip"}, std::pair{sale_body, ""}}) {
        const std::string id = new_ticket_id();
        const Reply reply = client.send_raw("PUT", "keno4min/tickets/" + id, body, encoding);
        ASSERT_EQ(reply.status, 201) << encoding << ": " << reply.text;
        EXPECT_EQ(client.get("keno4min/tickets/" + id).data().at("total"), 2500) << encoding;
    }
}

TEST_F(RequestBodyTest, AnEmptyObjectInGzipIsABodyLikeAnyOther)
{
    const std::string id = new_ticket_id();
    ASSERT_EQ(client.send_raw("PUT", "keno4min/tickets/" + id, sale_body, "").status, 201);
    // A gzip stream of "{}" is a non-empty body, so the cancel reads it as an empty JSON object
    // and answers 200.
    const Reply cancelled = client.send_raw("PUT", "keno4min/tickets/cancel/" + id, gzip("{}"), "gzip");
    EXPECT_EQ(cancelled.status, 200) << cancelled.text;
}

TEST_F(RequestBodyTest, UnreadableBodiesAreRefusedWithAMessage)
{
    struct Case {
        std::string body;
        std::string encoding;
        int status;
        std::string message;
    };
    const std::string not_json = "El cuerpo de la solicitud no es un objeto JSON válido";
    // Bytes that are no gzip stream cannot be read at all, but the first 12 bytes of a real
    // stream, or valid gzip of plain words, are reported as not JSON. An unknown encoding gives
    // 415, bytes that are not valid UTF-8 inside a string are not JSON, and 100 KiB of spaces
    // exceeds the size limit with 413.
    const std::vector<Case> cases{
        {"this is no gzip stream", "gzip", 400, "No se pudo leer el cuerpo de la solicitud"},
        {gzip(sale_body).substr(0, 12), "gzip", 400, not_json},
        {sale_body, "compress", 415, "Codificación del cuerpo no admitida"},
        {gzip("bets please"), "gzip", 400, not_json},
        {"{\"bets\": [", "", 400, not_json},
        {"\"a text\"", "", 400, not_json},
        {"{\"bets\":[{\"nums\":[1],\"money\":5}],\"note\":\"\xff\xfe\"}", "", 400, not_json},
        {std::string(100 * 1024, ' '), "", 413, "El cuerpo de la solicitud es demasiado grande"},
    };
    for (const auto& test : cases) {
        const std::string id = new_ticket_id();
        const Reply reply = client.send_raw("PUT", "keno4min/tickets/" + id, test.body, test.encoding);
        EXPECT_EQ(reply.status, test.status) << test.message;
        EXPECT_EQ(reply.message(), test.message);
        // A refused body must leave no ticket behind under its id.
        EXPECT_EQ(client.get("keno4min/tickets/" + id).status, 404);
    }
    // The simulator must still answer after all the bad bodies.
    EXPECT_EQ(client.get("keno4min/games/active").status, 200);
}

TEST_F(RequestBodyTest, UnknownPathsAreAnsweredWithAnEnvelope)
{
    // A POST to a path that answers GET, and a GET to the sign-in path, are reported as unknown
    // routes with 404, not as a wrong method.
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "keno4min/nothing"}, {"POST", "keno4min/games/active"}, {"GET", "auth/signin"}}) {
        const Reply reply
            = client.send_raw(method, path, method == "GET" ? "" : gzip("{}"), method == "GET" ? "" : "gzip");
        EXPECT_EQ(reply.status, 404) << method << ' ' << path;
        EXPECT_EQ(reply.body.at("code"), 404) << method << ' ' << path;
        EXPECT_EQ(reply.message(), "Ruta no encontrada") << method << ' ' << path;
    }
}

} // namespace
} // namespace till::backoffice_sim::testing
