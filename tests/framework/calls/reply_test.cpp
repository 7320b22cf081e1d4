/*
 * Tests Reply, the one-shot answer to a page call, against the GLib default main context. A Reply
 * wraps a callback that takes ok and the value. An answer made on a worker thread is queued and
 * delivered when the main context iterates, while an answer made inside the loop is delivered at
 * once. Only the first answer is delivered, and a Reply destroyed without an answer rejects the
 * call.
 */
#include <optional>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

#include "framework/calls/reply.hpp"

namespace till::framework {
namespace {

using nlohmann::json;

// Records each delivery with the thread it ran on, so a test can check that the callback ran on
// the loop's thread.
struct Delivery {
    bool ok = false;
    json value;
    std::thread::id thread;
};

Reply recording_reply(std::optional<Delivery>& delivered)
{
    return Reply([&delivered](bool ok, json value) {
        delivered = Delivery{ok, std::move(value), std::this_thread::get_id()};
    });
}

// Blocks in the default main context until the callback has run; a reply that never delivers would
// hang the test here.
void iterate_until(const std::optional<Delivery>& delivered)
{
    while (!delivered)
        g_main_context_iteration(nullptr, TRUE);
}

TEST(Reply, AnAnswerMadeOnAWorkerReachesThePageFromTheMainLoop)
{
    std::optional<Delivery> delivered;
    Reply reply = recording_reply(delivered);
    // Joining before the loop runs ensures the answer has been made, but not yet delivered, when
    // the check below runs.
    std::thread([&reply] { reply.resolve("from a worker"); }).join();
    EXPECT_FALSE(delivered) << "answered outside the main loop";
    iterate_until(delivered);
    EXPECT_TRUE(delivered->ok);
    EXPECT_EQ(delivered->value, "from a worker");
    EXPECT_EQ(delivered->thread, std::this_thread::get_id());
}

TEST(Reply, AnAnswerMadeInTheMainLoopGoesAtOnce)
{
    struct Call {
        std::optional<Delivery> delivered;
        Reply reply = recording_reply(delivered);
        bool answered_at_once = false;
    } call;
    g_idle_add_once(
        [](gpointer data) {
            auto& made = *static_cast<Call*>(data);
            made.reply.reject("refused");
            made.answered_at_once = made.delivered.has_value();
        },
        &call);
    iterate_until(call.delivered);
    EXPECT_TRUE(call.answered_at_once) << "the answer waited for another turn of the loop";
    EXPECT_FALSE(call.delivered->ok);
    EXPECT_EQ(call.delivered->value, "refused");
}

TEST(Reply, ADroppedReplyRejectsTheCall)
{
    std::optional<Delivery> delivered;
    // The Reply lives only in the lambda's capture and is destroyed with it on the worker thread,
    // unanswered.
    std::thread([reply = recording_reply(delivered)] {}).join();
    iterate_until(delivered);
    EXPECT_FALSE(delivered->ok);
    EXPECT_EQ(delivered->value, "the host dropped this call without an answer");
}

TEST(Reply, OnlyTheFirstAnswerReachesThePage)
{
    int deliveries = 0;
    std::optional<Delivery> delivered;
    Reply reply([&](bool ok, json value) {
        ++deliveries;
        delivered = Delivery{ok, std::move(value), std::this_thread::get_id()};
    });
    std::thread([&reply] { reply.resolve(1); }).join();
    reply.reject("too late");
    reply.resolve(2);
    // Once answered, a Reply converts to false.
    EXPECT_FALSE(reply);
    iterate_until(delivered);
    // Drains every pending source without blocking, so any second queued delivery would already
    // have run before the count is checked.
    while (g_main_context_iteration(nullptr, FALSE)) { }
    EXPECT_EQ(deliveries, 1);
    EXPECT_TRUE(delivered->ok);
    EXPECT_EQ(delivered->value, 1);
}

} // namespace
} // namespace till::framework
