/*
 * Checks, through a FakeApp built with the process and opener plugins, that calls with wrong
 * arguments or unknown command names come back not ok with an exact message and quit nothing,
 * while an exit with no code succeeds and quits once. Each test calls call_plugin and then drains
 * the default GLib main context before it reads backend->quits, so work a command queued there has
 * run before the count.
 */
#include "framework/fake_app.hpp"
#include "framework/plugins/opener/opener_plugin.hpp"
#include "framework/plugins/process/process_plugin.hpp"

namespace till::framework::testing {
namespace {

using nlohmann::json;

class PluginRefusals : public FakeApp {
protected:
    void SetUp() override
    {
        AppBuilder builder;
        builder.plugin(plugins::process::make_process_plugin());
        builder.plugin(plugins::opener::make_opener_plugin());
        // build takes the builder, so both plugins must be added first; the tests then reach them
        // by the names "process" and "opener".
        build(std::move(builder));
    }
};

// Refused before anything is opened or ended.
TEST_F(PluginRefusals, NameTheArgumentAndWhatTheCommandTakes)
{
    // text is the exact answer.value expected, compared whole rather than searched for.
    struct Case {
        const char* plugin;
        const char* command;
        json args;
        const char* text;
    };
    // A string "1", null and 1.5 are all refused as codes, so no conversion is tried. A missing
    // url or path is refused with the same message as a wrong type. A relative path such as
    // "tickets/a.pdf" is refused too.
    for (const auto& [plugin, command, args, text] : std::vector<Case>{
             {"process", "exit", {{"code", "1"}}, "invalid args `code` for command `exit`: expected an integer"},
             {"process", "exit", {{"code", nullptr}}, "invalid args `code` for command `exit`: expected an integer"},
             {"process", "exit", {{"code", 1.5}}, "invalid args `code` for command `exit`: expected an integer"},
             {"opener", "open_url", json::object(), "invalid args `url` for command `open_url`: expected a string"},
             {"opener", "open_url", {{"url", 5}}, "invalid args `url` for command `open_url`: expected a string"},
             {"opener", "reveal_item_in_dir", {{"path", "tickets/a.pdf"}},
                 "invalid args `path` for command `reveal_item_in_dir`: expected an absolute path"},
             {"opener", "reveal_item_in_dir", json::object(),
                 "invalid args `path` for command `reveal_item_in_dir`: expected an absolute path"},
         }) {
        const auto answer = call_plugin(plugin, command, args);
        EXPECT_FALSE(answer.ok) << plugin << "|" << command << " " << args.dump();
        EXPECT_EQ(answer.value, text) << plugin << "|" << command << " " << args.dump();
    }
    // With FALSE, g_main_context_iteration does not block and returns whether it dispatched
    // anything, so the loop stops once nothing is pending.
    while (g_main_context_iteration(nullptr, FALSE)) { }
    EXPECT_EQ(backend->quits, 0);
}

TEST_F(PluginRefusals, AnUnknownCommandIsNotFoundAndDoesNothing)
{
    // Names match exactly: a capital in "Exit", a trailing space in "exit " and the empty name all
    // count as not found.
    for (const auto& [plugin, command] : std::vector<std::pair<const char*, const char*>>{
             {"process", "kill"}, {"process", "Exit"}, {"process", "exit "}, {"opener", "open_path"}, {"opener", ""}}) {
        // These arguments would suit exit and open_url, so each refusal comes from the name alone.
        const auto answer = call_plugin(plugin, command, {{"code", 0}, {"url", "https://example.org/"}});
        EXPECT_FALSE(answer.ok) << plugin << "|" << command;
        EXPECT_EQ(answer.value, "command " + std::string(command) + " not found") << plugin << "|" << command;
    }
    while (g_main_context_iteration(nullptr, FALSE)) { }
    EXPECT_EQ(backend->quits, 0);
}

TEST_F(PluginRefusals, AnExitWithoutACodeIsASuccess)
{
    // Leaving out code is accepted, and after draining exactly one quit has reached the backend.
    EXPECT_TRUE(call_plugin("process", "exit", json::object()).ok);
    while (g_main_context_iteration(nullptr, FALSE)) { }
    EXPECT_EQ(backend->quits, 1);
}

} // namespace
} // namespace till::framework::testing
