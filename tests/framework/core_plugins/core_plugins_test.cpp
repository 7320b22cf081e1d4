/*
 * Drives the framework's own plugins ("window", "webview", "event", "path", "app", and namespaces
 * this platform does not serve) through FakeApp::call_plugin. Each check compares the reply's ok
 * flag and JSON value, and where a command acts, the effect recorded on the FakeBackend. The
 * CorePlugins fixture fills the context, builds the application, opens "main" and installs two
 * screens. The order matters: build() moves the context, so it must be complete first, and backend
 * exists only after build().
 */
#include <filesystem>

#include "framework/fake_app.hpp"

namespace till::framework::testing {
namespace {

using nlohmann::json;

// Fixture whose configuration gives the app answers below known values: identifier, product name,
// version, package name, and developer tools switched on.
class CorePlugins : public FakeApp {
protected:
    // Runs before each test: build() takes the context by move, so every field is set first;
    // screens are set last because backend is null until build() has run.
    void SetUp() override
    {
        // The identifier also names the application's folders, as the "path" answers show (data
        // dir / "com.example.till").
        context.config.identifier = "com.example.till";
        context.config.product_name = "Till";
        context.config.version = SemanticVersion::parse("1.2.3");
        context.package.name = "till-host";
        // Lets internal_toggle_devtools reach the backend; WithoutDeveloperTools leaves this unset
        // and sees nothing opened.
        context.developer_tools = true;
        build();
        open("main");
        // Two screens side by side: DUMMY1 starts at x = 1920 and has scale factor 2, which is why
        // the window test's answers come out doubled.
        backend->screens = {MonitorInfo{.name = "DUMMY0", .width = 1920, .height = 1080, .scale_factor = 1},
            MonitorInfo{.name = "DUMMY1", .x = 1920, .width = 2560, .height = 1440, .scale_factor = 2}};
    }

    // One expected exchange: a command, its arguments, and the ok flag and value the reply must
    // carry.
    struct Case {
        std::string command;
        json args;
        bool ok;
        json value;
    };
    // Runs the cases in order on the same application, so effects of earlier cases stay; each
    // failure message names plugin, command and arguments.
    void expect_answers(std::string_view plugin, const std::vector<Case>& cases)
    {
        for (const auto& [command, args, ok, value] : cases) {
            const auto answer = call_plugin(plugin, command, args);
            EXPECT_EQ(answer.ok, ok) << plugin << "|" << command << " " << args.dump() << ": " << answer.value;
            EXPECT_EQ(answer.value, value) << plugin << "|" << command << " " << args.dump();
        }
    }
};

TEST_F(CorePlugins, WindowAnswersTheQueriesOfAWindowInPhysicalPixels)
{
    // Window info is given in logical units; placing the window on DUMMY1 (scale 2) makes 800x600
    // at (10, 20) answer as 1600x1200 at (20, 40).
    auto& main = backend->windows["main"];
    main.info = WindowInfo{
        .label = "main", .title = "Till", .x = 10, .y = 20, .width = 800, .height = 600, .fullscreen = true};
    main.monitor = backend->screens[1];
    // Besides the queries, the unknown label "tv" and the command names "set_title", "Title" and
    // "is_" are refused, so names match exactly and case-sensitively, with no prefix matching.
    expect_answers("window",
        {
            {"get_all_windows", json::object(), true, {"main"}},
            {"inner_size", json::object(), true, {{"width", 1600}, {"height", 1200}}},
            {"outer_position", json::object(), true, {{"x", 20}, {"y", 40}}},
            {"scale_factor", json::object(), true, 2.0},
            {"title", json::object(), true, "Till"},
            {"is_fullscreen", json::object(), true, true},
            {"is_maximized", json::object(), true, false},
            {"is_closable", json::object(), true, true},
            {"is_always_on_top", json::object(), true, false},
            {"theme", json::object(), true, "light"},
            {"current_monitor", json::object(), true,
                {{"name", "DUMMY1"}, {"position", {{"x", 1920}, {"y", 0}}},
                    {"size", {{"width", 2560}, {"height", 1440}}}, {"scaleFactor", 2.0}}},
            {"primary_monitor", json::object(), true,
                {{"name", "DUMMY0"}, {"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", 1920}, {"height", 1080}}},
                    {"scaleFactor", 1.0}}},
            {"title", {{"label", "tv"}}, false, "window not found: tv"},
            {"set_title", json::object(), false, "command set_title not found"},
            {"Title", json::object(), false, "command Title not found"},
            {"is_", json::object(), false, "command is_ not found"},
        });
    // available_monitors lists both screens installed in SetUp.
    EXPECT_EQ(call_plugin("window", "available_monitors", json::object()).value.size(), 2u);
    backend->screens.clear();
    // With no screens left, primary_monitor answers null as a successful value rather than an
    // error.
    EXPECT_EQ(call_plugin("window", "primary_monitor", json::object()).value, nullptr);
}

TEST_F(CorePlugins, WindowClosesAndMaximisesTheWindowItIsAskedFor)
{
    // A second window, so the commands below can be shown to act only on the window they name.
    open("tv");
    // The "label" argument picks the window, not the calling one: "tv" toggles while "main" stays
    // unmaximised.
    EXPECT_TRUE(call_plugin("window", "internal_toggle_maximize", {{"label", "tv"}}).ok);
    EXPECT_TRUE(backend->windows["tv"].info.maximized);
    EXPECT_FALSE(backend->windows["main"].info.maximized);
    // No label is given, but the call comes from "tv", so close acts on the calling window.
    const auto closed = call_plugin("window", "close", json::object(), "tv");
    EXPECT_TRUE(closed.ok);
    // FakeBackend counts each destroy_window; one close means exactly one destruction.
    EXPECT_EQ(backend->destroyed["tv"], 1);
    // The backend erased "tv" when destroying it, so a second close from it finds no window.
    EXPECT_EQ(call_plugin("window", "close", json::object(), "tv").value, "window not found: tv");
}

TEST_F(CorePlugins, WebviewCreatesAWindowOnlyFromOptionsItCanTake)
{
    // Builds {"options": {...}} with label "tv-1"; update() merges the extra keys over it, so each
    // case differs from a good call in one field.
    const auto options = [](json extra) {
        json value{{"label", "tv-1"}};
        value.update(extra);
        return json{{"options", value}};
    };
    // Each refused call names the argument at fault: the label with a space, an outside address,
    // an address whose host only begins with localhost, a zero width, a textual x, and an existing
    // label.
    expect_answers("webview",
        {
            {"create_webview_window", json::object(), false,
                "invalid args `options` for command `create_webview_window`: expected an object"},
            {"create_webview_window", {{"options", {{"label", "tv 1"}}}}, false,
                "invalid args `label` for command `create_webview_window`: expected a label of ASCII letters, digits, "
                "'-', '/', ':' and '_'"},
            {"create_webview_window", options({{"url", "https://example.org/"}}), false,
                "invalid args `url` for command `create_webview_window`: expected an address of the application"},
            {"create_webview_window", options({{"url", "orvane://localhost.example.org/"}}), false,
                "invalid args `url` for command `create_webview_window`: expected an address of the application"},
            {"create_webview_window", options({{"width", 0}}), false,
                "invalid args `width` for command `create_webview_window`: expected a size in pixels"},
            {"create_webview_window", options({{"x", "left"}}), false,
                "invalid args `x` for command `create_webview_window`: expected a position in pixels"},
            {"create_webview_window", {{"options", {{"label", "main"}}}}, false,
                "a window with the label `main` already exists"},
        });
    // None of the refused calls left a window behind; only "main" exists.
    EXPECT_EQ(handle().window_labels(), std::vector<std::string>{"main"});

    // A full set of options on the second screen's geometry; the backend receives them in its
    // WindowConfig.
    const auto created = call_plugin("webview", "create_webview_window",
        options({{"url", "orvane://localhost/vistel"}, {"x", 1920}, {"y", 0}, {"width", 2560}, {"height", 1440},
            {"fullscreen", true}, {"focus", false}, {"parent", "main"}}));
    ASSERT_TRUE(created.ok) << created.value;
    const auto& config = backend->windows.at("tv-1").config;
    EXPECT_EQ(config.url, "orvane://localhost/vistel");
    // No title was given, so the window takes the product name set in SetUp.
    EXPECT_EQ(config.title, "Till");
    EXPECT_TRUE(config.physical_pixels);
    EXPECT_EQ(config.x, 1920);
    EXPECT_EQ(config.width, 2560);
    EXPECT_TRUE(config.fullscreen);
    EXPECT_FALSE(config.focus);
    EXPECT_EQ(config.parent, "main");

    // FakeBackend::create_window copies only label and title into the info, so the size
    // webview_size reports is set here by hand.
    backend->windows["tv-1"].info.width = 300;
    backend->windows["tv-1"].info.height = 200;
    expect_answers("webview",
        {
            {"get_all_webviews", json::object(), true,
                {{{"label", "main"}, {"windowLabel", "main"}}, {{"label", "tv-1"}, {"windowLabel", "tv-1"}}}},
            {"webview_size", {{"label", "tv-1"}}, true, {{"width", 300}, {"height", 200}}},
            {"webview_position", {{"label", "tv-1"}}, true, {{"x", 0}, {"y", 0}}},
            {"webview_size", {{"label", "tv-2"}}, false, "webview not found: tv-2"},
            {"set_webview_zoom", {{"label", "tv-1"}}, false, "command set_webview_zoom not found"},
        });
    // Developer tools are on in this fixture, so the toggle reaches the backend exactly once.
    EXPECT_TRUE(call_plugin("webview", "internal_toggle_devtools", {{"label", "tv-1"}}).ok);
    EXPECT_EQ(backend->windows["tv-1"].devtools_opened, 1);
}

// A shop's build answers as a build without developer tools does, and opens nothing.
class WithoutDeveloperTools : public FakeApp {
protected:
    // The context is left as constructed, so developer tools stay off.
    void SetUp() override
    {
        build();
        open("main");
    }
};

TEST_F(WithoutDeveloperTools, TheInspectorIsNotOpened)
{
    // The toggle still answers ok with null, so page script sees no error, while the backend
    // records no opening.
    const auto answer = call_plugin("webview", "internal_toggle_devtools", {{"label", "main"}});
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, nullptr);
    EXPECT_EQ(backend->windows["main"].devtools_opened, 0);
}

TEST_F(CorePlugins, EventListensEmitsAndRefusesCallsWithoutTheirArguments)
{
    open("tv");
    // The listener is registered for window "tv" only; the reply's value is the listener id, used
    // below to unlisten.
    const auto listened
        = call_plugin("event", "listen", {{"event", "round"}, {"handler", 7}, {"target", {{"label", "tv"}}}});
    ASSERT_TRUE(listened.ok);
    // emit_to "main" must not reach the listener on "tv"; nothing is delivered.
    EXPECT_TRUE(call_plugin("event", "emit_to", {{"event", "round"}, {"target", "main"}, {"payload", 1}}).ok);
    EXPECT_TRUE(backend->deliveries.empty()) << "an event for main reached a listener for tv";
    // A plain emit reaches the listener on "tv".
    EXPECT_TRUE(call_plugin("event", "emit", {{"event", "round"}, {"payload", {{"ronda", 12}}}}).ok);
    ASSERT_EQ(backend->deliveries.size(), 1u);
    EXPECT_EQ(backend->deliveries[0].callback, 7);
    // The page receives callback 7 with the event name, the payload and the listener's id.
    EXPECT_EQ(backend->deliveries[0].payload,
        (json{{"event", "round"}, {"payload", {{"ronda", 12}}}, {"id", listened.value}}));

    // After unlisten with that id, a further emit delivers nothing, so the count stays at one.
    EXPECT_TRUE(call_plugin("event", "unlisten", {{"event", "round"}, {"eventId", listened.value}}).ok);
    call_plugin("event", "emit", {{"event", "round"}});
    EXPECT_EQ(backend->deliveries.size(), 1u);

    // Missing or wrongly typed arguments are refused by name: an empty event name, a handler given
    // as a string, a target given as an object rather than a label.
    expect_answers("event",
        {
            {"emit", json::object(), false, "invalid args `event` for command `emit`: expected a non-empty event name"},
            {"emit", {{"event", ""}}, false,
                "invalid args `event` for command `emit`: expected a non-empty event name"},
            {"listen", {{"event", "round"}}, false,
                "invalid args `handler` for command `listen`: expected a callback id"},
            {"listen", {{"event", "round"}, {"handler", "7"}}, false,
                "invalid args `handler` for command `listen`: expected a callback id"},
            {"unlisten", {{"event", "round"}}, false,
                "invalid args `eventId` for command `unlisten`: expected a listener id"},
            {"emit_to", {{"event", "round"}}, false,
                "invalid args `target` for command `emit_to`: expected a window label"},
            {"emit_to", {{"event", "round"}, {"target", {{"kind", "Any"}}}}, false,
                "invalid args `target` for command `emit_to`: expected a window label"},
            {"shout", {{"event", "round"}}, false, "command shout not found"},
        });
}

TEST_F(CorePlugins, PathDoesPathArithmeticOnly)
{
    namespace fs = std::filesystem;
    // AppData and AppLog are resolved under GLib's user data directory plus the identifier.
    const fs::path data = g_get_user_data_dir();
    // The optional "path" is joined under the folder and normalised, so "today/../x.log" lands as
    // logs/x.log; "exists" is no command, as these commands only compute paths and query no files.
    expect_answers("path",
        {
            {"resolve_directory", {{"directory", "AppData"}}, true, (data / "com.example.till").string()},
            {"resolve_directory", {{"directory", "AppLog"}, {"path", "today/../x.log"}}, true,
                (data / "com.example.till/logs/x.log").string()},
            {"resolve_directory", {{"directory", "Nowhere"}}, false,
                "invalid args `directory` for command `resolve_directory`: expected the name of a known folder"},
            {"join", {{"paths", {"a", "b/../c", "d.txt"}}}, true, "a/c/d.txt"},
            {"join", {{"paths", {"a", 1}}}, false, "invalid args `paths` for command `join`: expected a list of paths"},
            {"resolve", {{"paths", {"/x", "y"}}}, true, "/x/y"},
            {"normalize", {{"path", "/a/./b/../c"}}, true, "/a/c"},
            {"dirname", {{"path", "/a/b.pdf"}}, true, "/a"},
            {"extname", {{"path", "/a/b.pdf"}}, true, "pdf"},
            {"extname", {{"path", "/a/b"}}, true, ""},
            {"basename", {{"path", "/a/b.pdf"}, {"ext", ".pdf"}}, true, "b"},
            {"is_absolute", {{"path", "a/b"}}, true, false},
            {"dirname", json::object(), false, "invalid args `path` for command `dirname`: expected a path"},
            {"exists", {{"path", "/"}}, false, "command exists not found"},
        });
}

TEST_F(CorePlugins, AppTellsWhatTheApplicationIs)
{
    // Answers come from the context: version from config, name from the package, identifier from
    // config; bundle_type is null.
    expect_answers("app",
        {
            {"version", json::object(), true, "1.2.3"},
            {"name", json::object(), true, "till-host"},
            {"identifier", json::object(), true, "com.example.till"},
            {"framework_version", json::object(), true, "0.1.0"},
            {"bundle_type", json::object(), true, nullptr},
            {"register_listener", {{"event", "focus"}}, false,
                "invalid args `handler` for command `register_listener`: expected a callback id"},
            {"remove_listener", json::object(), false,
                "invalid args `id` for command `remove_listener`: expected a listener id"},
            {"set_theme", json::object(), false, "command set_theme not found"},
        });
    // Registers callback 3 for "focus"; the returned id is what remove_listener takes.
    const auto id = call_plugin("app", "register_listener", {{"event", "focus"}, {"handler", 3}});
    ASSERT_TRUE(id.ok);
    handle().emit("app://focus", true);
    ASSERT_EQ(backend->deliveries.size(), 1u);
    EXPECT_EQ(backend->deliveries[0].callback, 3);
    // Once removed, the same event delivers nothing more.
    EXPECT_TRUE(call_plugin("app", "remove_listener", {{"id", id.value}}).ok);
    handle().emit("app://focus", true);
    EXPECT_EQ(backend->deliveries.size(), 1u);
}

TEST_F(CorePlugins, NamespacesWithoutUseOnThisPlatformAnswerEveryCallWithAnError)
{
    // Each namespace refuses even "new"; the error text carries the full "plugin:<name>|<command>"
    // name that call_plugin builds.
    for (const char* plugin : {"image", "menu", "resources", "tray"}) {
        const auto answer = call_plugin(plugin, "new", json::object());
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(
            answer.value, "the host does not support " + std::string(plugin) + " commands (plugin:" + plugin + "|new)");
    }
}

} // namespace
} // namespace till::framework::testing
