/*
 * Drives route_call end to end through a FakeApp fixture. Each test feeds raw bridge text with a
 * window label and a page address, then reads the Answer that the call's reply carried. SetUp
 * fills the permission table before it builds the app with one echo plugin and a host invoke
 * handler. A call therefore meets, in turn, the check that it names a command, the ACL, the plugin
 * lookup and the host handler. The refusal texts pin that order: text that is not an object with a
 * text cmd fails before the ACL, and a call that passes the ACL can still fail on a missing
 * plugin.
 */
#include "framework/fake_app.hpp"

namespace till::framework::testing {
namespace {

using nlohmann::json;

// A plugin that tells what reached it.
class EchoPlugin final : public Plugin {
public:
    // Routing finds this plugin by the name between the plugin: prefix and the bar, so echo
    // matches every plugin:echo|… command.
    std::string_view name() const override { return "echo"; }
    void handle(PluginCall call) override
    {
        // Echoes each part of the call as it arrived: the command without its plugin prefix, the
        // args, the window label, and whether check_call attached a scope.
        call.request.reply.resolve({{"command", call.command}, {"args", call.request.args},
            {"window", call.request.window_label}, {"scoped", call.scope != nullptr}});
    }
};

class RouteCall : public FakeApp {
protected:
    void SetUp() override
    {
        grant("plugin:echo|say", {"main"});
        // Not local, so this grant also serves pages outside the application, as the outside-page
        // case in HandsAGrantedCallToItsPluginWithItsScope shows.
        grant("plugin:echo|anywhere", {"*"}, /*local=*/false);
        // Granted, but no plugin named ghost is registered, so the call passes the ACL and then
        // fails on the plugin lookup.
        grant("plugin:ghost|boo", {"*"});
        // Has no bar, and its refusal shows that the whole text after the prefix is taken as the
        // plugin name.
        grant("plugin:nobar", {"*"});
        // Only say is tied to scope 1, so the echo plugin reports scoped true for say and false
        // for anywhere, which has no scope number.
        context.permissions.scopes[1].allow = {{{"url", "http://localhost:*"}}};
        context.permissions.allowed.find("plugin:echo|say")->second.scope = 1;

        AppBuilder builder;
        builder.plugin(std::make_unique<EchoPlugin>());
        // Returns false for any name it does not own, so farewell passes through it to the command
        // not found refusal.
        builder.invoke_handler([](CommandRequest& request) {
            if (request.name != "greet")
                return false;
            request.reply.resolve({{"args", request.args}, {"window", request.window_label}});
            return true;
        });
        build(std::move(builder));
    }

    // Adds an allow entry keyed by the command text. emplace leaves an existing entry for the same
    // key unchanged, so a second grant of the same command here would have no effect.
    void grant(const std::string& command, std::vector<std::string> windows, bool local = true)
    {
        CommandGrant granted;
        granted.command = command;
        granted.local = local;
        granted.window_patterns = std::move(windows);
        context.permissions.allowed.emplace(command, std::move(granted));
    }

    // Hands route_call a Reply taken from an AnswerSlot; get() then yields whatever that reply was
    // answered with.
    Answer route(
        const std::string& text, const std::string& window = "main", const std::string& page = "orvane://localhost/")
    {
        AnswerSlot slot;
        route_call(handle(), BridgeCall{.text = text, .window_label = window, .page_address = page}, slot.reply());
        return slot.get();
    }
};

TEST_F(RouteCall, RefusesWhatItCannotRouteWithTheTextThatSaysWhy)
{
    struct Case {
        std::string text, window, page, error;
    };
    const std::string app_page = "orvane://localhost/index.html";
    // Each case must give ok false and exactly this text. The last case nests 100000 arrays inside
    // args, past the reader's bound, so it is refused with the depth text instead of being built.
    for (const auto& [text, window, page, error] : std::vector<Case>{
             {"not json", "main", app_page, "a call needs a command name"},
             {R"(["greet"])", "main", app_page, "a call needs a command name"},
             {R"({"args": {}})", "main", app_page, "a call needs a command name"},
             {R"({"cmd": 5})", "main", app_page, "a call needs a command name"},
             {R"({"cmd": "plugin:echo|shout"})", "main", app_page, "Command plugin:echo|shout not allowed by ACL"},
             {R"({"cmd": "plugin:echo|say"})", "tv", app_page, "Command plugin:echo|say not allowed by ACL"},
             {R"({"cmd": "plugin:echo|say"})", "main", "https://example.org/",
                 "Command plugin:echo|say not allowed by ACL"},
             // Another host that only looks like the application's.
             {R"({"cmd": "plugin:echo|say"})", "main", "orvane://localhost.example.org/",
                 "Command plugin:echo|say not allowed by ACL"},
             {R"({"cmd": "plugin:ghost|boo"})", "main", app_page, "plugin ghost not found"},
             {R"({"cmd": "plugin:nobar"})", "main", app_page, "plugin nobar not found"},
             {R"({"cmd": "greet"})", "main", "https://example.org/",
                 "Command greet not allowed for pages outside the application"},
             {R"({"cmd": "greet"})", "main", "orvane://localhostx/",
                 "Command greet not allowed for pages outside the application"},
             {R"({"cmd": "farewell"})", "main", app_page, "command farewell not found"},
             {R"({"cmd": "greet", "args": {"name": )" + std::string(100000, '[') + std::string(100000, ']') + "}}",
                 "main", app_page, "a call may nest arrays and objects at most 512 deep"},
         }) {
        const auto answer = route(text, window, page);
        EXPECT_FALSE(answer.ok) << text << " from " << window << " at " << page;
        EXPECT_EQ(answer.value, error) << text << " from " << window << " at " << page;
    }
}

TEST_F(RouteCall, HandsAGrantedCallToItsPluginWithItsScope)
{
    // Answered from the main window at the application's own page, and scoped true because the say
    // grant carries scope 1.
    const auto answer = route(R"({"cmd": "plugin:echo|say", "args": {"word": "hola"}})");
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(
        answer.value, (json{{"command", "say"}, {"args", {{"word", "hola"}}}, {"window", "main"}, {"scoped", true}}));

    // A grant for pages of any origin lets an outside page through.
    const auto outside = route(R"({"cmd": "plugin:echo|anywhere"})", "tv", "https://example.org/");
    ASSERT_TRUE(outside.ok) << outside.value;
    EXPECT_EQ(
        outside.value, (json{{"command", "anywhere"}, {"args", json::object()}, {"window", "tv"}, {"scoped", false}}));
}

TEST_F(RouteCall, HandsHostCommandsToTheApplicationWithArgumentsAlwaysAnObject)
{
    // A missing args and a null args both reach the host handler as an empty object.
    for (const char* text : {R"({"cmd": "greet"})", R"({"cmd": "greet", "args": null})"}) {
        const auto answer = route(text, "tv");
        ASSERT_TRUE(answer.ok) << text;
        EXPECT_EQ(answer.value, (json{{"args", json::object()}, {"window", "tv"}})) << text;
    }
    EXPECT_EQ(route(R"({"cmd": "greet", "args": {"name": "Ana"}})").value["args"], (json{{"name", "Ana"}}));
}

} // namespace
} // namespace till::framework::testing
