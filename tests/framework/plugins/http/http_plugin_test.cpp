/*
 * Drives the HTTP plugin the way the framework does: commands go in through handle() on the test
 * thread, and replies only arrive when the GLib main context is iterated. call() stores each reply
 * in a shared optional. wait_for() spins the default main context until that optional is filled.
 * send_to() chains a fetch, which yields an id, into a fetch_send against a fault server. The
 * tests check that an open exchange keeps WorkInHand busy, and that page_gone() and fetch_cancel
 * end hanging exchanges with "request cancelled".
 */
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fault_server.hpp"
#include "framework/plugins/http/http_plugin.hpp"
#include "framework/runtime/work_in_hand.hpp"

namespace till::framework::plugins::http {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct Answer {
    bool ok = false;
    json value;
};

using Pending = std::shared_ptr<std::optional<Answer>>;

// The plugin as the framework drives it: calls from the main thread, answers
// through the main loop.
class HttpPluginTest : public ::testing::Test {
protected:
    Pending call(const std::string& command, json args)
    {
        // Shared so the reply lambda can fill it after call() returns; it stays empty until the
        // reply runs on the main loop.
        auto answer = std::make_shared<std::optional<Answer>>();
        plugin->handle(PluginCall{command,
            {"plugin:http|" + command, std::move(args), "main", Reply([answer](bool ok, json value) {
                 *answer = Answer{ok, std::move(value)};
             })},
            &scope});
        return answer;
    }

    static Answer wait_for(const Pending& answer)
    {
        while (!*answer) {
            // Blocking iteration dispatches the replies; if no reply ever comes, this loop never
            // ends.
            g_main_context_iteration(nullptr, TRUE);
        }
        return **answer;
    }

    Pending send_to(const testing::FaultServer& server)
    {
        const auto rid = wait_for(call("fetch",
            {{"clientConfig",
                {{"method", "PUT"}, {"url", server.url("/keno4min/tickets/x")}, {"headers", json::array()},
                    {"data", nullptr}}}}));
        EXPECT_TRUE(rid.ok) << rid.value;
        return call("fetch_send", {{"rid", rid.value}});
    }

    const framework::UrlScope scope{.allow = {json{{"url", "http://localhost:*"}}}, .deny = {}};
    std::unique_ptr<Plugin> plugin = make_http_plugin();
};

TEST_F(HttpPluginTest, AnExchangeOnTheWireIsWorkInHandUntilItEnds)
{
    const testing::FaultServer silent(testing::FaultServer::Fault::silent);
    const auto sending = send_to(silent);
    // With the silent server still holding the exchange, 200 ms must pass without the work
    // reaching idle.
    EXPECT_FALSE(WorkInHand::wait_until_idle(200ms)) << "an update would end the till under a sale";
    plugin->page_gone("main");
    const auto ended = wait_for(sending);
    EXPECT_FALSE(ended.ok);
    EXPECT_EQ(ended.value, "request cancelled");
    EXPECT_TRUE(WorkInHand::wait_until_idle(5s));
}

TEST_F(HttpPluginTest, ACancelIsAnsweredAtOnceWhileExchangesHang)
{
    const testing::FaultServer silent(testing::FaultServer::Fault::silent);
    // More than the blocking pool has workers.
    std::vector<Pending> hanging;
    for (int at = 0; at < 12; ++at) {
        hanging.push_back(send_to(silent));
    }
    const auto rid = wait_for(call("fetch",
        {{"clientConfig",
            {{"method", "GET"}, {"url", silent.url("/x")}, {"headers", json::array()}, {"data", nullptr}}}}));
    const auto sending = call("fetch_send", {{"rid", rid.value}});
    const auto cancelled = call("fetch_cancel", {{"rid", rid.value}});
    // Non-blocking iteration drains every ready event and stops once none is pending, so the check
    // below only sees answers that did not have to wait for a worker.
    while (g_main_context_iteration(nullptr, FALSE)) { }
    EXPECT_TRUE(cancelled->has_value()) << "fetch_cancel waited for a worker";
    EXPECT_EQ(wait_for(sending).value, "request cancelled");
    // Ends the twelve hanging exchanges so that the waits below return.
    plugin->page_gone("main");
    for (const auto& answer : hanging) {
        EXPECT_EQ(wait_for(answer).value, "request cancelled");
    }
}

} // namespace
} // namespace till::framework::plugins::http
