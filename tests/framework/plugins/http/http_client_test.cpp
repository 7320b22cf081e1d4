/*
 * Tests HttpClient against loopback servers. fetch() checks an address against a UrlScope and
 * registers the request under an owner label, returning an id; send() spends that id and calls
 * back once with either a FetchResponse or an HttpError; the response's body id is then spent by
 * read_body or cancel_body; cancel and drop_owner end work early. The tests cover methods,
 * headers, status texts, connection reuse, scope checks on addresses and redirects, the
 * page-script command layer, and limits against a FaultServer.
 */
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <ranges>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fault_server.hpp"
#include "framework/plugins/http/fetch_request.hpp"
#include "framework/plugins/http/http_client.hpp"
#include "framework/plugins/http/http_commands.hpp"
#include "framework/plugins/http/http_error.hpp"
#include "gzip_fixture.hpp"
#include "loopback_server.hpp"
#include "scope_fixture.hpp"
#include "support/loopback_port.hpp"

namespace till::framework::plugins::http {
namespace {

using testing::LoopbackServer;

std::string header(const httplib::Headers& headers, const std::string& name)
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string("<none>") : found->second;
}

// The same for a response's HeaderList: a linear scan with an exact match on the name, where the
// first match wins.
std::string header(const HeaderList& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return "<none>";
}

// The owner label under which requests are fetched unless a test names another.
constexpr const char* owner = "main";

// The answer of a send started now, when it comes.
std::future<SendOutcome> start_send(HttpClient& client, ResourceId request)
{
    // The promise sits in a shared_ptr because the callback handed to the client is what fulfils
    // it, and it must outlive this function; a second call of the callback would throw from
    // set_value.
    auto promise = std::make_shared<std::promise<SendOutcome>>();
    auto answer = promise->get_future();
    client.send(request, [promise](SendOutcome outcome) { promise->set_value(std::move(outcome)); });
    return answer;
}

FetchResponse answer_of(SendOutcome outcome)
{
    // Turns a failed outcome into a thrown HttpError, so tests can use EXPECT_THROW and read
    // what().
    if (auto* failure = std::get_if<HttpError>(&outcome)) {
        throw *failure;
    }
    return std::get<FetchResponse>(std::move(outcome));
}

// A command's answer as page script gets it; a failure throws its text.
nlohmann::json command(HttpClient& client, const UrlScope& scope, std::string_view name, const nlohmann::json& args)
{
    std::promise<CommandOutcome> promise;
    auto answer = promise.get_future();
    // Moved into a shared_ptr so the callback holding it can be copied; the caller then blocks on
    // the future until the command has answered.
    auto shared = std::make_shared<std::promise<CommandOutcome>>(std::move(promise));
    run_http_command(
        client, scope, name, args, owner, [shared](CommandOutcome outcome) { shared->set_value(std::move(outcome)); });
    auto outcome = answer.get();
    if (auto* failure = std::get_if<HttpError>(&outcome)) {
        throw *failure;
    }
    return std::get<nlohmann::json>(std::move(outcome));
}

class HttpClientTest : public ::testing::Test {
protected:
    FetchResponse send(FetchRequest request)
    {
        // fetch, send and wait in one step; any HttpError along the way is thrown.
        return answer_of(start_send(client, client.fetch(std::move(request), scope, owner)).get());
    }

    FetchRequest request(std::string method, const std::string& path)
    {
        return FetchRequest{
            .method = std::move(method), .url = server.url(path), .headers = {}, .body = {}, .connect_timeout = {}};
    }

    LoopbackServer server;
    UrlScope scope = testing::deployment_scope();
    HttpClient client;
};

class Methods : public HttpClientTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(Methods, ReachTheServerAsGiven)
{
    auto asked = request(GetParam(), "/echo");
    const auto response = send(std::move(asked));
    EXPECT_EQ(response.status, 200);
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].method, GetParam());
    const auto body = client.read_body(response.body);
    // A HEAD answer carries no body; every other method gets back its method and path as text.
    if (std::string_view(GetParam()) == "HEAD") {
        EXPECT_TRUE(body.empty());
    } else {
        EXPECT_EQ(std::string(body.begin(), body.end()), std::string(GetParam()) + " /echo");
    }
}

INSTANTIATE_TEST_SUITE_P(Http, Methods, ::testing::Values("GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"));

TEST_F(HttpClientTest, SendsHeadersAsGivenAndNoneOfItsOwnChoosing)
{
    auto asked = request("POST", "/echo");
    asked.headers = {{"Authorization", "Bearer abc.def"}, {"Accept", "application/json"}};
    // Large enough that libcurl would ask the server for a 100-continue first.
    const std::string json = R"({"pad":")" + std::string(2 * 1024 * 1024, 'x') + R"("})";
    // The body is raw bytes; the client adds no form content type and no Expect header of its own.
    asked.body = std::vector<std::uint8_t>(json.begin(), json.end());
    const auto response = send(std::move(asked));
    ASSERT_EQ(server.seen().size(), 1u);
    const auto seen = server.seen().at(0);
    EXPECT_EQ(header(seen.headers, "Authorization"), "Bearer abc.def");
    EXPECT_EQ(header(seen.headers, "Accept"), "application/json");
    // libcurl's own form content type and 100-continue wait stay out.
    EXPECT_EQ(header(seen.headers, "Content-Type"), "<none>");
    EXPECT_EQ(header(seen.headers, "Expect"), "<none>");
    EXPECT_EQ(seen.body, json);
    EXPECT_EQ(header(response.headers, "X-Till-Test"), "yes");
    EXPECT_EQ(header(response.headers, "Content-Type"), "text/plain");
}

TEST_F(HttpClientTest, PassesGzipBodiesThroughUnchanged)
{
    // The empty object checks that a very short compressed body is also sent as it is.
    for (const std::string json : {R"({"bets":[{"nums":[1,2,80],"money":1000}]})", "{}"}) {
        const auto compressed = testing::gzip(json);
        auto asked = request("PUT", "/echo");
        asked.headers = {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}};
        asked.body = compressed;
        send(std::move(asked));
        const auto seen = server.seen().back();
        EXPECT_EQ(header(seen.headers, "Content-Encoding"), "gzip");
        // Content-Length is the compressed size, so the client sent the bytes as given without
        // decoding or re-encoding them.
        EXPECT_EQ(header(seen.headers, "Content-Length"), std::to_string(compressed.size()));
        EXPECT_EQ(header(seen.headers, "Content-Type"), "application/json");
        EXPECT_EQ(seen.body, json); // the server's own gunzip of what arrived
    }
}

TEST_F(HttpClientTest, BodyMethodsWithoutDataSendAnEmptyBody)
{
    send(request("POST", "/echo"));
    // A POST with no data still sends Content-Length: 0.
    EXPECT_EQ(header(server.seen().back().headers, "Content-Length"), "0");
}

struct StatusCase {
    int status;
    const char* text;
};

class Statuses : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> { };

TEST_P(Statuses, ComeWithTheirTexts)
{
    const auto response = send(request("GET", "/status/" + std::to_string(GetParam().status)));
    EXPECT_EQ(response.status, GetParam().status);
    EXPECT_EQ(response.status_text, GetParam().text);
    // No redirect took place, so the final address equals the one asked for.
    EXPECT_EQ(response.url, server.url("/status/" + std::to_string(GetParam().status)));
}

INSTANTIATE_TEST_SUITE_P(Http, Statuses,
    ::testing::Values(StatusCase{200, "OK"}, StatusCase{201, "Created"}, StatusCase{204, "No Content"},
        StatusCase{400, "Bad Request"}, StatusCase{401, "Unauthorized"}, StatusCase{403, "Forbidden"},
        StatusCase{404, "Not Found"}, StatusCase{500, "Internal Server Error"}));

TEST_F(HttpClientTest, BodyIsReadWholeAndOnlyOnce)
{
    const auto response = send(request("GET", "/bytes"));
    const auto body = client.read_body(response.body);
    // /bytes answers 256 bytes, byte n holding the value n.
    ASSERT_EQ(body.size(), 256u);
    for (std::size_t at = 0; at < body.size(); ++at) {
        ASSERT_EQ(body[at], at);
    }
    // read_body spent the body's id, so a second read is refused.
    EXPECT_THROW(client.read_body(response.body), HttpError);
}

TEST_F(HttpClientTest, CancelledBodyCannotBeRead)
{
    const auto response = send(request("GET", "/bytes"));
    client.cancel_body(response.body);
    // cancel_body spends the id too: neither a read nor a second cancel finds it.
    EXPECT_THROW(client.read_body(response.body), HttpError);
    EXPECT_THROW(client.cancel_body(response.body), HttpError);
}

TEST_F(HttpClientTest, CancelStopsARequestInFlight)
{
    const auto id = client.fetch(request("GET", "/slow"), scope, owner);
    auto sending = start_send(client, id);
    // Waits until the server holds the slow request, so the cancel hits a request in flight.
    ASSERT_TRUE(server.wait_for_slow_request());
    client.cancel(id);
    // The send gives up while the server still holds the answer back.
    ASSERT_EQ(sending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    try {
        answer_of(sending.get());
        ADD_FAILURE() << "a cancelled request was answered";
    } catch (const HttpError& error) {
        EXPECT_STREQ(error.what(), "request cancelled");
    }
}

TEST_F(HttpClientTest, LaterRequestsGoOutOnTheConnectionOfEarlierOnes)
{
    send(request("GET", "/echo"));
    send(request("POST", "/echo"));
    // A request cancelled in flight leaves no half-read connection to the next one.
    const auto slow = client.fetch(request("GET", "/slow"), scope, owner);
    auto sending = start_send(client, slow);
    ASSERT_TRUE(server.wait_for_slow_request());
    client.cancel(slow);
    EXPECT_THROW(answer_of(sending.get()), HttpError);
    // Lets the server finish the slow handler it still held, so the connection left behind is in a
    // known state.
    server.release_slow_requests();
    const auto after = send(request("GET", "/echo"));
    const auto body = client.read_body(after.body);
    EXPECT_EQ(std::string(body.begin(), body.end()), "GET /echo");

    const auto seen = server.seen();
    // Four requests reached the server, the cancelled one included; the two first, sent one after
    // the other, share a client port, hence a connection.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].client_port, seen[0].client_port);
}

TEST_F(HttpClientTest, RequestsAtTheSameTimeGoOutOnConnectionsOfTheirOwn)
{
    send(request("GET", "/echo"));
    const auto slow = client.fetch(request("GET", "/slow"), scope, owner);
    auto sending = start_send(client, slow);
    ASSERT_TRUE(server.wait_for_slow_request());
    // The slow request holds the one open connection while this one is answered.
    const auto beside = send(request("GET", "/echo"));
    server.release_slow_requests();
    EXPECT_EQ(answer_of(sending.get()).status, 200);
    EXPECT_EQ(beside.status, 200);

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    // seen[1] is the held slow request and seen[2] the one sent beside it; different client ports
    // mean different connections.
    EXPECT_NE(seen[2].client_port, seen[1].client_port);
}

TEST_F(HttpClientTest, CancelBeforeSendSendsNothing)
{
    const auto id = client.fetch(request("GET", "/echo"), scope, owner);
    client.cancel(id);
    // A cancel before send still spends the id's request: the send fails and nothing reaches the
    // server.
    EXPECT_THROW(answer_of(start_send(client, id).get()), HttpError);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpClientTest, RequestIdsAreSpentBySend)
{
    const auto id = client.fetch(request("GET", "/echo"), scope, owner);
    answer_of(start_send(client, id).get());
    // The id was spent by the first send; 9999 was never issued.
    EXPECT_THROW(start_send(client, id), HttpError);
    EXPECT_THROW(client.cancel(id), HttpError);
    EXPECT_THROW(start_send(client, 9999), HttpError);
}

TEST_F(HttpClientTest, RefusesAddressesOutsideTheScopeAndSendsNothing)
{
    // Each address differs from the scope in one respect: the host as an IP literal rather than
    // localhost, the https scheme, or the deployment::operator_domain host with the test port.
    for (const auto& address : {"http://127.0.0.1:" + std::to_string(server.port()) + "/echo",
             "https://localhost:" + std::to_string(server.port()) + "/echo",
             "http://" + std::string(deployment::operator_domain) + ":" + std::to_string(server.port()) + "/echo"}) {
        auto asked = request("GET", "/echo");
        asked.url = address;
        try {
            // Refused at fetch time, before any send, so nothing reaches the server.
            client.fetch(std::move(asked), scope, owner);
            ADD_FAILURE() << address << " was allowed";
        } catch (const HttpError& refusal) {
            EXPECT_EQ(refusal.what(), "url not allowed on the configured scope: " + address);
        }
    }
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpClientTest, FollowsRedirectsInsideTheScope)
{
    const auto target = server.url("/echo");
    const auto response = send(request("GET", "/redirect?status=302&to=/echo"));
    EXPECT_EQ(response.status, 200);
    // response.url is the address after the redirect, not the one asked for.
    EXPECT_EQ(response.url, target);
    ASSERT_EQ(server.seen().size(), 2u);
    EXPECT_EQ(server.seen()[1].path, "/echo");
}

TEST_F(HttpClientTest, RedirectsChangeMethodAsBrowsersDo)
{
    struct Case {
        int status;
        const char* method_after;
        const char* body_after;
    };
    // 302 and 303 turn a POST into a GET without a body; 307 and 308 keep the method and the body.
    for (const auto& [status, method_after, body_after] :
        {Case{303, "GET", ""}, Case{302, "GET", ""}, Case{307, "POST", "{\"a\":1}"}, Case{308, "POST", "{\"a\":1}"}}) {
        auto asked = request("POST", "/redirect?status=" + std::to_string(status) + "&to=/echo");
        asked.headers = {{"Content-Type", "application/json"}};
        asked.body = std::vector<std::uint8_t>{'{', '"', 'a', '"', ':', '1', '}'};
        send(std::move(asked));
        const auto after = server.seen().back();
        EXPECT_EQ(after.method, method_after) << status;
        EXPECT_EQ(after.body, body_after) << status;
    }
}

TEST_F(HttpClientTest, RefusesRedirectsOutOfTheScope)
{
    const auto outside = "http://127.0.0.1:" + std::to_string(server.port()) + "/echo";
    try {
        send(request("GET", "/redirect?status=302&to=" + outside));
        ADD_FAILURE() << "the redirect was followed";
    } catch (const HttpError& refusal) {
        EXPECT_EQ(refusal.what(), "url not allowed on the configured scope: " + outside);
    }
    // Only the redirecting request reached the server; the refused target was never asked.
    ASSERT_EQ(server.seen().size(), 1u);
}

TEST_F(HttpClientTest, RedirectToAnotherOriginLeavesCredentialsBehind)
{
    // Another server on another port is another origin, though it also lives on localhost.
    LoopbackServer other;
    auto asked = request("GET", "/redirect?status=302&to=" + other.url("/echo"));
    asked.headers = {{"Authorization", "Bearer secret"}, {"Accept", "application/json"}};
    send(std::move(asked));
    ASSERT_EQ(other.seen().size(), 1u);
    // Authorization is dropped when the redirect changes origin, while Accept is kept.
    EXPECT_EQ(header(other.seen()[0].headers, "Authorization"), "<none>");
    EXPECT_EQ(header(other.seen()[0].headers, "Accept"), "application/json");
}

TEST_F(HttpClientTest, EndlessRedirectsFail)
{
    EXPECT_THROW(send(request("GET", "/loop")), HttpError);
    // Ten redirects are followed; the eleventh is refused, giving 11 requests seen.
    EXPECT_EQ(server.seen().size(), 11u); // the request and ten redirects
}

TEST_F(HttpClientTest, UnreachableServerFailsWithTheAddress)
{
    // A port with nothing listening, so connecting fails quickly and the 2 s connect limit is not
    // reached.
    const auto free_port = till::testing::free_loopback_port(SOCK_STREAM);
    FetchRequest asked{.method = "GET",
        .url = "http://localhost:" + std::to_string(free_port) + "/",
        .headers = {},
        .body = {},
        .connect_timeout = std::chrono::milliseconds(2000)};
    try {
        send(std::move(asked));
        ADD_FAILURE() << "a closed port answered";
    } catch (const HttpError& error) {
        // The failure text starts with the address, so only that prefix is checked.
        EXPECT_TRUE(std::string(error.what()).starts_with("request to http://localhost:" + std::to_string(free_port)))
            << error.what();
    }
}

TEST_F(HttpClientTest, CommandsSpeakThePageScriptProtocol)
{
    // Headers travel as an array of [name, value] pairs and data as null or an array of byte
    // numbers.
    const nlohmann::json config = {{"clientConfig",
        {{"method", "GET"}, {"url", server.url("/bytes")}, {"headers", nlohmann::json::parse(R"([["Accept", "*/*"]])")},
            {"data", nullptr}}}};
    // fetch answers only an integer request id; fetch_send with it answers status, statusText,
    // url, headers as pairs, and a separate rid for the body.
    const auto rid = command(client, scope, "fetch", config);
    ASSERT_TRUE(rid.is_number_integer());
    const auto response = command(client, scope, "fetch_send", {{"rid", rid}});
    EXPECT_EQ(response["status"], 200);
    EXPECT_EQ(response["statusText"], "OK");
    EXPECT_EQ(response["url"], server.url("/bytes"));
    EXPECT_TRUE(response["headers"].is_array());
    EXPECT_EQ(response["headers"][0].size(), 2u);
    // The body comes back as an array of numbers, one per byte; reading it again is refused, as
    // with read_body.
    const auto body = command(client, scope, "fetch_read_body", {{"rid", response["rid"]}});
    ASSERT_EQ(body.size(), 256u);
    EXPECT_EQ(body[255], 255);
    EXPECT_THROW(command(client, scope, "fetch_read_body", {{"rid", response["rid"]}}), HttpError);
    try {
        command(client, scope, "fetch_nothing", {{"rid", rid}});
        ADD_FAILURE() << "a command that is not there was answered";
    } catch (const HttpError& error) {
        EXPECT_STREQ(error.what(), "command fetch_nothing not found");
    }
}

TEST_F(HttpClientTest, DataBytesReachTheServer)
{
    const nlohmann::json config = {{"clientConfig",
        {{"method", "POST"}, {"url", server.url("/echo")},
            {"headers", nlohmann::json::parse(R"([["Content-Type", "application/octet-stream"]])")},
            {"data", {0, 1, 127, 128, 255}}}}};
    const auto rid = command(client, scope, "fetch", config);
    command(client, scope, "fetch_send", {{"rid", rid}});
    // Byte values 0, 127, 128 and 255 reach the server unchanged, so data is sent as bytes, not as
    // text.
    EXPECT_EQ(server.seen().back().body, std::string("\x00\x01\x7f\x80\xff", 5));
}

// Bounds short enough for a test to wait them out.
ExchangeLimits short_limits()
{
    // Each limit yields one reason in the Faults table: 1 s to connect, 1 s without any byte, 4 s
    // for the whole exchange, and 1 MiB of body.
    ExchangeLimits limits;
    limits.connect = std::chrono::seconds(1);
    limits.stall = std::chrono::seconds(1);
    limits.whole = std::chrono::seconds(4);
    limits.body_bytes = std::size_t{1} << 20;
    return limits;
}

FetchRequest get(std::string url)
{
    return FetchRequest{.method = "GET", .url = std::move(url), .headers = {}, .body = {}, .connect_timeout = {}};
}

int threads_of_this_process()
{
    // Reads the "Threads:" line of /proc/self/status; substr(8) skips the label and stoi skips the
    // spaces; -1 if the line is missing.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) {
            return std::stoi(line.substr(8));
        }
    }
    return -1;
}

std::string failure_of(std::future<SendOutcome>& sending)
{
    // Returns the error text, or "<no answer>" after 30 s, or "<answered>" on success, so one
    // EXPECT_EQ reports what happened.
    if (sending.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        return "<no answer>";
    }
    auto outcome = sending.get();
    const auto* failure = std::get_if<HttpError>(&outcome);
    return failure ? failure->what() : "<answered>";
}

using testing::FaultServer;

struct FaultCase {
    FaultServer::Fault fault;
    const char* reason;
};

class Faults : public ::testing::TestWithParam<FaultCase> { };

TEST_P(Faults, EndTheExchangeWithAReasonThatSaysWhich)
{
    const FaultServer server(GetParam().fault);
    // A fresh server and client per fault; running() at zero afterwards means the failed exchange
    // left nothing in progress.
    HttpClient client(short_limits());
    auto sending = start_send(client, client.fetch(get(server.url("/x")), testing::deployment_scope(), owner));
    EXPECT_EQ(failure_of(sending), "request to " + server.url("/x") + " failed: " + GetParam().reason);
    EXPECT_EQ(client.running(), 0u);
}

// silent and headers_only stop sending bytes and hit the 1 s stall; trickle's bytes keep resetting
// that stall, so only the 4 s whole limit ends it; endless and declared bodies both end at 1 MiB;
// a full accept queue ends at the 1 s connect limit.
INSTANTIATE_TEST_SUITE_P(Http, Faults,
    ::testing::Values(FaultCase{FaultServer::Fault::silent, "nothing came for 1 s"},
        FaultCase{FaultServer::Fault::headers_only, "nothing came for 1 s"},
        FaultCase{FaultServer::Fault::trickle, "no complete answer within 4 s"},
        FaultCase{FaultServer::Fault::endless_body, "the answer is larger than 1 MiB"},
        FaultCase{FaultServer::Fault::declared_large, "the answer is larger than 1 MiB"},
        FaultCase{FaultServer::Fault::never_accepts, "no connection within 1 s"}));

TEST(HttpFaults, APageMayAskForAShorterConnectionTimeNotALongerOne)
{
    const FaultServer server(FaultServer::Fault::never_accepts);
    HttpClient client(short_limits());
    // A page's connectTimeout of 500 ms is used as given, while 60000 ms is capped at the client's
    // own 1 s.
    for (const auto& [asked, reason] : {std::pair{500, "500 ms"}, std::pair{60'000, "1 s"}}) {
        auto request = get(server.url("/x"));
        request.connect_timeout = std::chrono::milliseconds(asked);
        auto sending = start_send(client, client.fetch(std::move(request), testing::deployment_scope(), owner));
        EXPECT_EQ(failure_of(sending), "request to " + server.url("/x") + " failed: no connection within " + reason);
    }
}

TEST(HttpFaults, AConnectionThatFailedAnExchangeCarriesNoOther)
{
    LoopbackServer server;
    HttpClient client(short_limits());
    const auto scope = testing::deployment_scope();
    answer_of(start_send(client, client.fetch(get(server.url("/echo")), scope, owner)).get());
    // Goes out on the connection the first echo used, then fails after the 1 s stall.
    auto slow = start_send(client, client.fetch(get(server.url("/slow")), scope, owner));
    EXPECT_EQ(failure_of(slow), "request to " + server.url("/slow") + " failed: nothing came for 1 s");
    // Lets the server's slow handler finish, so the server is ready for the last request.
    server.release_slow_requests();
    answer_of(start_send(client, client.fetch(get(server.url("/echo")), scope, owner)).get());

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    // The slow request shared the first connection, but the request after the failure opened a new
    // one.
    EXPECT_EQ(seen[1].client_port, seen[0].client_port) << "a good connection was not reused";
    EXPECT_NE(seen[2].client_port, seen[1].client_port);
}

TEST(HttpFaults, HungExchangesHoldNoThreadAndStopNothingElse)
{
    const FaultServer silent(FaultServer::Fault::silent);
    LoopbackServer server;
    // The client's own limits are far longer than this test runs, so only cancels end these
    // exchanges.
    HttpClient client; // the till's own limits: nothing ends by itself during the test
    const auto scope = testing::deployment_scope();
    std::vector<ResourceId> hung;
    std::vector<std::future<SendOutcome>> hanging;
    const auto hang = [&](int at) {
        // Owners alternate between "main" and "tv", so each drop_owner below ends its half of
        // them.
        hung.push_back(client.fetch(get(silent.url("/x")), scope, at % 2 == 0 ? "main" : "tv"));
        hanging.push_back(start_send(client, hung.back()));
    };
    const auto wait_until = [](const auto& done) {
        // Polls every 10 ms, for at most 10 s, until the condition holds.
        for (int waited = 0; !done() && waited < 1000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // The first exchange sets up what all share; a name lookup's thread ends a moment
    // after its connection is made.
    hang(0);
    wait_until([&] { return silent.accepted() == 1; });
    // Gives the name lookup's thread time to end before the baseline count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int threads_before = threads_of_this_process();
    // 49 more exchanges, 50 in all, must hang without raising the thread count.
    for (int at = 1; at < 50; ++at) {
        hang(at);
    }
    wait_until([&] { return silent.accepted() == 50; });
    ASSERT_EQ(silent.accepted(), 50);
    // The count may briefly rise while connections are being made; waiting lets it settle before
    // the check.
    wait_until([&] { return threads_of_this_process() <= threads_before; });
    EXPECT_LE(threads_of_this_process(), threads_before);

    // Beside them, another exchange is answered, and a cancel ends its request.
    auto beside = start_send(client, client.fetch(get(server.url("/echo")), scope, owner));
    // Answered within 10 s although 50 exchanges are hung beside it.
    ASSERT_EQ(beside.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer_of(beside.get()).status, 200);
    client.cancel(hung[0]);
    // failure_of has consumed hanging[0]'s future, since a future can be read only once.
    EXPECT_EQ(failure_of(hanging[0]), "request cancelled");

    // The windows' pages go, and their exchanges with them.
    client.drop_owner("main");
    client.drop_owner("tv");
    // Skips hanging[0], already read above; every other hung exchange ends through its owner being
    // dropped.
    for (auto& sending : hanging | std::views::drop(1)) {
        EXPECT_EQ(failure_of(sending), "request cancelled");
    }
    EXPECT_EQ(client.running(), 0u);
}

TEST_F(HttpClientTest, APageThatGoesTakesItsRequestsAndBodiesWithIt)
{
    // Each owner gets an answered body; "tv" also gets a request that is fetched but not sent.
    const auto kept = answer_of(start_send(client, client.fetch(request("GET", "/bytes"), scope, "main")).get());
    const auto unread = answer_of(start_send(client, client.fetch(request("GET", "/bytes"), scope, "tv")).get());
    const auto unsent = client.fetch(request("GET", "/echo"), scope, "tv");
    client.drop_owner("tv");
    // Dropping "tv" removed its unread body and its unsent request, while "main"'s body stays
    // readable in full.
    EXPECT_THROW(client.read_body(unread.body), HttpError);
    EXPECT_THROW(client.cancel(unsent), HttpError);
    EXPECT_EQ(client.read_body(kept.body).size(), 256u);
}

TEST(FetchRequestReader, RefusesBadClientConfigs)
{
    const nlohmann::json good
        = {{"method", "GET"}, {"url", "http://localhost/"}, {"headers", nlohmann::json::array()}, {"data", nullptr}};
    EXPECT_NO_THROW(read_fetch_request(good));
    const auto with = [&](const char* key, nlohmann::json value) {
        auto changed = good;
        changed[key] = std::move(value);
        return changed;
    };
    auto without_url = good;
    without_url.erase("url");
    // Each config breaks one rule: no object, no url, a method that is not a token or has a line
    // break, a null url, headers not given as string pairs, a bad header name, a value with CR or
    // LF, data not given as integers from 0 to 255, and a connectTimeout that is negative or
    // textual.
    for (const auto& config : {
             nlohmann::json(nullptr),
             without_url,
             with("method", 1),
             with("method", "GE T"),
             with("method", "GET\r\nX-Evil: 1"),
             with("url", nullptr),
             with("headers", nlohmann::json::parse(R"({"A": "1"})")),
             with("headers", nlohmann::json::parse(R"([["A"]])")),
             with("headers", nlohmann::json::parse(R"([["A", 1]])")),
             with("headers", nlohmann::json::parse(R"([["A", "1", "2"]])")),
             with("headers", nlohmann::json::parse(R"([["Bad Name", "x"]])")),
             with("headers", nlohmann::json::parse(R"([["X-Split", "a\r\nX-Evil: 1"]])")),
             with("headers", nlohmann::json::parse(R"([["X-Split", "a\nX-Evil: 1"]])")),
             with("data", "text"),
             with("data", {1, 256}),
             with("data", {-1}),
             with("data", {1.5}),
             with("connectTimeout", -5),
             with("connectTimeout", "100"),
         }) {
        EXPECT_THROW(read_fetch_request(config), HttpError) << config.dump();
    }
}

TEST(FetchRequestReader, ReadsEveryField)
{
    // Every field read, with connectTimeout taken as milliseconds and data as bytes.
    const auto request = read_fetch_request({{"method", "PUT"}, {"url", "http://localhost:1/x"},
        {"headers", nlohmann::json::parse(R"([["A", "1"], ["B", "2"]])")}, {"data", {31, 139}},
        {"connectTimeout", 2500}});
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.url, "http://localhost:1/x");
    EXPECT_EQ(request.headers, (HeaderList{{"A", "1"}, {"B", "2"}}));
    EXPECT_EQ(request.body, (std::vector<std::uint8_t>{31, 139}));
    EXPECT_EQ(request.connect_timeout, std::chrono::milliseconds(2500));
}

} // namespace
} // namespace till::framework::plugins::http
