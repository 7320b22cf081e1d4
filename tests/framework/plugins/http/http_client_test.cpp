#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/http/fetch_request.hpp"
#include "framework/plugins/http/http_client.hpp"
#include "framework/plugins/http/http_commands.hpp"
#include "framework/plugins/http/http_error.hpp"
#include "gzip_fixture.hpp"
#include "loopback_server.hpp"
#include "scope_fixture.hpp"

namespace till::framework::plugins::http {
namespace {

using testing::LoopbackServer;

std::string header(const httplib::Headers& headers, const std::string& name)
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string("<none>") : found->second;
}

std::string header(const HeaderList& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return "<none>";
}

class HttpClientTest : public ::testing::Test {
protected:
    FetchResponse send(FetchRequest request) { return client.send(client.fetch(std::move(request), scope)); }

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
    for (const std::string json : {R"({"bets":[{"nums":[1,2,80],"money":1000}]})", "{}"}) {
        const auto compressed = testing::gzip(json);
        auto asked = request("PUT", "/echo");
        asked.headers = {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}};
        asked.body = compressed;
        send(std::move(asked));
        const auto seen = server.seen().back();
        EXPECT_EQ(header(seen.headers, "Content-Encoding"), "gzip");
        EXPECT_EQ(header(seen.headers, "Content-Length"), std::to_string(compressed.size()));
        EXPECT_EQ(header(seen.headers, "Content-Type"), "application/json");
        EXPECT_EQ(seen.body, json); // the server's own gunzip of what arrived
    }
}

TEST_F(HttpClientTest, BodyMethodsWithoutDataSendAnEmptyBody)
{
    send(request("POST", "/echo"));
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
    ASSERT_EQ(body.size(), 256u);
    for (std::size_t at = 0; at < body.size(); ++at) {
        ASSERT_EQ(body[at], at);
    }
    EXPECT_THROW(client.read_body(response.body), HttpError);
}

TEST_F(HttpClientTest, CancelledBodyCannotBeRead)
{
    const auto response = send(request("GET", "/bytes"));
    client.cancel_body(response.body);
    EXPECT_THROW(client.read_body(response.body), HttpError);
    EXPECT_THROW(client.cancel_body(response.body), HttpError);
}

TEST_F(HttpClientTest, CancelStopsARequestInFlight)
{
    const auto id = client.fetch(request("GET", "/slow"), scope);
    auto sending = std::async(std::launch::async, [&] { return client.send(id); });
    ASSERT_TRUE(server.wait_for_slow_request());
    client.cancel(id);
    // The send gives up while the server still holds the answer back.
    ASSERT_EQ(sending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    try {
        sending.get();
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
    const auto slow = client.fetch(request("GET", "/slow"), scope);
    auto sending = std::async(std::launch::async, [&] { return client.send(slow); });
    ASSERT_TRUE(server.wait_for_slow_request());
    client.cancel(slow);
    EXPECT_THROW(sending.get(), HttpError);
    server.release_slow_requests();
    const auto after = send(request("GET", "/echo"));
    const auto body = client.read_body(after.body);
    EXPECT_EQ(std::string(body.begin(), body.end()), "GET /echo");

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].client_port, seen[0].client_port);
}

TEST_F(HttpClientTest, RequestsAtTheSameTimeGoOutOnConnectionsOfTheirOwn)
{
    send(request("GET", "/echo"));
    const auto slow = client.fetch(request("GET", "/slow"), scope);
    auto sending = std::async(std::launch::async, [&] { return client.send(slow); });
    ASSERT_TRUE(server.wait_for_slow_request());
    // The slow request holds the one open connection while this one is answered.
    const auto beside = send(request("GET", "/echo"));
    server.release_slow_requests();
    EXPECT_EQ(sending.get().status, 200);
    EXPECT_EQ(beside.status, 200);

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[2].client_port, seen[1].client_port);
}

TEST_F(HttpClientTest, CancelBeforeSendSendsNothing)
{
    const auto id = client.fetch(request("GET", "/echo"), scope);
    client.cancel(id);
    EXPECT_THROW(client.send(id), HttpError);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpClientTest, RequestIdsAreSpentBySend)
{
    const auto id = client.fetch(request("GET", "/echo"), scope);
    client.send(id);
    EXPECT_THROW(client.send(id), HttpError);
    EXPECT_THROW(client.cancel(id), HttpError);
    EXPECT_THROW(client.send(9999), HttpError);
}

TEST_F(HttpClientTest, RefusesAddressesOutsideTheScopeAndSendsNothing)
{
    for (const auto& address : {"http://127.0.0.1:" + std::to_string(server.port()) + "/echo",
             "https://localhost:" + std::to_string(server.port()) + "/echo",
             "http://" + std::string(deployment::operator_domain) + ":" + std::to_string(server.port()) + "/echo"}) {
        auto asked = request("GET", "/echo");
        asked.url = address;
        try {
            client.fetch(std::move(asked), scope);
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
    ASSERT_EQ(server.seen().size(), 1u);
}

TEST_F(HttpClientTest, RedirectToAnotherOriginLeavesCredentialsBehind)
{
    LoopbackServer other;
    auto asked = request("GET", "/redirect?status=302&to=" + other.url("/echo"));
    asked.headers = {{"Authorization", "Bearer secret"}, {"Accept", "application/json"}};
    send(std::move(asked));
    ASSERT_EQ(other.seen().size(), 1u);
    EXPECT_EQ(header(other.seen()[0].headers, "Authorization"), "<none>");
    EXPECT_EQ(header(other.seen()[0].headers, "Accept"), "application/json");
}

TEST_F(HttpClientTest, EndlessRedirectsFail)
{
    EXPECT_THROW(send(request("GET", "/loop")), HttpError);
    EXPECT_EQ(server.seen().size(), 11u); // the request and ten redirects
}

TEST_F(HttpClientTest, UnreachableServerFailsWithTheAddress)
{
    const int free_port = testing::unused_port();
    FetchRequest asked{.method = "GET",
        .url = "http://localhost:" + std::to_string(free_port) + "/",
        .headers = {},
        .body = {},
        .connect_timeout = std::chrono::milliseconds(2000)};
    try {
        send(std::move(asked));
        ADD_FAILURE() << "a closed port answered";
    } catch (const HttpError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("request to http://localhost:" + std::to_string(free_port)))
            << error.what();
    }
}

TEST_F(HttpClientTest, CommandsSpeakThePageScriptProtocol)
{
    const nlohmann::json config = {{"clientConfig",
        {{"method", "GET"}, {"url", server.url("/bytes")}, {"headers", nlohmann::json::parse(R"([["Accept", "*/*"]])")},
            {"data", nullptr}}}};
    const auto rid = run_http_command(client, scope, "fetch", config);
    ASSERT_TRUE(rid.is_number_integer());
    const auto response = run_http_command(client, scope, "fetch_send", {{"rid", rid}});
    EXPECT_EQ(response["status"], 200);
    EXPECT_EQ(response["statusText"], "OK");
    EXPECT_EQ(response["url"], server.url("/bytes"));
    EXPECT_TRUE(response["headers"].is_array());
    EXPECT_EQ(response["headers"][0].size(), 2u);
    const auto body = run_http_command(client, scope, "fetch_read_body", {{"rid", response["rid"]}});
    ASSERT_EQ(body.size(), 256u);
    EXPECT_EQ(body[255], 255);
    EXPECT_THROW(run_http_command(client, scope, "fetch_read_body", {{"rid", response["rid"]}}), HttpError);
    EXPECT_THROW(run_http_command(client, scope, "fetch_nothing", {{"rid", rid}}), HttpError);
}

TEST_F(HttpClientTest, DataBytesReachTheServer)
{
    const nlohmann::json config = {{"clientConfig",
        {{"method", "POST"}, {"url", server.url("/echo")},
            {"headers", nlohmann::json::parse(R"([["Content-Type", "application/octet-stream"]])")},
            {"data", {0, 1, 127, 128, 255}}}}};
    const auto rid = run_http_command(client, scope, "fetch", config);
    run_http_command(client, scope, "fetch_send", {{"rid", rid}});
    EXPECT_EQ(server.seen().back().body, std::string("\x00\x01\x7f\x80\xff", 5));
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
