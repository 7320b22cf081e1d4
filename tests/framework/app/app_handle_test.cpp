/*
 * Tests the application handle's window and event behaviour against the fake backend that FakeApp
 * provides. It covers closing windows, and handlers that add handlers or close other windows while
 * an event is being delivered. It also covers refused window creation, queries on closed windows,
 * exit and restart through the GLib main loop, routing of events to listeners by name and target,
 * and the main-thread rule. The Windows fixture opens a window labelled main before each test and
 * can record which kinds of window event reach a handler. Events adds shortcuts for listening and
 * for reading the backend's deliveries as pairs of window label and callback number.
 */
#include <thread>

#include "framework/fake_app.hpp"

namespace till::framework::testing {
namespace {

using nlohmann::json;

class Windows : public FakeApp {
protected:
    void SetUp() override
    {
        build();
        open("main");
    }

    std::vector<WindowEventKind> heard;
    void record(const std::string& label)
    {
        // The handler captures this, so heard collects, in order, the kind of every event
        // delivered to each recorded window. All recorded labels feed the same list.
        handle().on_window_event(label, [this](const WindowEvent& event) { heard.push_back(event.kind); });
    }
};

TEST_F(Windows, CloseTellsTheHandlersThenDestroysTheWindowOnce)
{
    record("main");
    handle().close_window("main");
    EXPECT_EQ(heard, (std::vector{WindowEventKind::close_requested, WindowEventKind::destroyed}));
    EXPECT_FALSE(handle().has_window("main"));
    EXPECT_EQ(backend->destroyed["main"], 1);
    // A second close of a window that is already gone adds no events and leaves the destroy count
    // at 1.
    handle().close_window("main");
    EXPECT_EQ(backend->destroyed["main"], 1);
}

// Closing from page script and from the window's own close button are one path.
TEST_F(Windows, AHandlerThatAddsHandlersDuringAnEventIsSafeAndTheNewOnesHearTheNextEvent)
{
    for (const bool from_page_script : {true, false}) {
        SCOPED_TRACE(from_page_script ? "close_window" : "close button");
        open("tv");
        int first = 0, second = 0, added = 0;
        handle().on_window_event("tv", [&](const WindowEvent& event) {
            ++first;
            // Enough handlers that the list must grow while it is being delivered.
            if (event.kind == WindowEventKind::close_requested)
                for (int i = 0; i < 64; ++i)
                    handle().on_window_event("tv", [&](const WindowEvent&) { ++added; });
        });
        handle().on_window_event("tv", [&](const WindowEvent&) { ++second; });
        // Both paths must deliver close_requested and then destroyed. On the close button path the
        // test makes the backend destroy the window itself after the press.
        if (from_page_script)
            handle().close_window("tv");
        else
            backend->press_close_button("tv"), backend->destroy_window("tv");
        EXPECT_EQ(first, 2); // close requested, destroyed
        EXPECT_EQ(second, 2);
        EXPECT_EQ(added, 64); // the destruction only
        EXPECT_FALSE(handle().has_window("tv"));
    }
}

// The main window's handler takes the television windows with it.
TEST_F(Windows, AHandlerMayCloseOtherWindowsWhileItHearsOfAClose)
{
    open("tv");
    // This close of tv runs inside the delivery of main's close_requested, so one window's
    // destruction happens while another window's event is still being handled.
    handle().on_window_event("main", [this](const WindowEvent& event) {
        if (event.kind == WindowEventKind::close_requested)
            handle().close_window("tv");
    });
    record("tv");
    handle().close_window("main");
    // heard holds only tv's events, since record was called for tv alone. Each kind arrives
    // exactly once even though main's close is still in progress.
    EXPECT_EQ(heard, (std::vector{WindowEventKind::close_requested, WindowEventKind::destroyed}));
    EXPECT_EQ(backend->destroyed, (std::map<std::string, int>{{"main", 1}, {"tv", 1}}));
    EXPECT_TRUE(handle().window_labels().empty());
}

// What the launcher's start report waits for: a page of the application's own, not any document.
TEST_F(Windows, HandlersHearWhenTheWindowBeginsToShowAnApplicationPage)
{
    record("main");
    // Neither an outside site nor about:blank counts as an application page. Only the page under
    // the application's own scheme raises app_page_shown.
    backend->show_page("main", "https://example.org/");
    backend->show_page("main", "about:blank");
    EXPECT_TRUE(heard.empty());
    backend->show_page("main", "orvane://localhost/login");
    EXPECT_EQ(heard, (std::vector{WindowEventKind::app_page_shown}));
}

TEST_F(Windows, CreationRefusesAnEmptyOrTakenLabelAndForgetsAWindowThePlatformRefused)
{
    WindowConfig config;
    // A default WindowConfig has an empty label, which is refused.
    EXPECT_THROW(handle().create_window(config), std::runtime_error);
    config.label = "main";
    try {
        handle().create_window(config);
        ADD_FAILURE() << "a second window `main`";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "a window with the label `main` already exists");
    }
    // refused_label is a label the fake backend fails to create. The handle must drop its record
    // of that window, leaving main as the only label.
    config.label = backend->refused_label;
    EXPECT_THROW(handle().create_window(config), std::runtime_error);
    EXPECT_FALSE(handle().has_window(config.label));
    EXPECT_EQ(handle().window_labels(), std::vector<std::string>{"main"});
}

TEST_F(Windows, QueriesOfAWindowThatIsGoneAnswerNone)
{
    backend->windows["main"].monitor = MonitorInfo{.name = "DUMMY0"};
    EXPECT_TRUE(handle().window_info("main"));
    EXPECT_TRUE(handle().monitor_of("main"));
    handle().close_window("main");
    EXPECT_FALSE(handle().window_info("main"));
    EXPECT_FALSE(handle().monitor_of("main"));
    // On a closed window these calls must do nothing and must not throw; reaching the end of the
    // test is the check.
    handle().toggle_maximize("main");
    handle().toggle_devtools("main");
}

TEST_F(Windows, ExitAndRestartGoThroughTheMainLoop)
{
    // Both calls take effect through the main loop. The restart launches its new process at once,
    // but neither call quits until pending sources run, and then quits counts one per call.
    handle().exit(3);
    handle().restart();
    EXPECT_EQ(backend->launches, 1);
    EXPECT_EQ(backend->quits, 0) << "the exit is taken after the current event";
    // With may_block FALSE, each iteration returns true only while it dispatched something, so
    // this drains every pending source without waiting.
    while (g_main_context_iteration(nullptr, FALSE)) { }
    EXPECT_EQ(backend->quits, 2);
}

TEST_F(Windows, ARestartWhoseNewProcessCannotStartLeavesThisOneRunning)
{
    // With the launch failing, restart throws and writes its reason to standard error. It posts no
    // quit, so draining the loop leaves quits at 0.
    backend->launch_fails = true;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(handle().restart(), std::runtime_error);
    const std::string said = ::testing::internal::GetCapturedStderr();
    while (g_main_context_iteration(nullptr, FALSE)) { }
    EXPECT_EQ(backend->quits, 0);
    EXPECT_NE(said.find("restart failed: the program /opt/till/orvane could not be started"), std::string::npos)
        << said;
}

class Events : public Windows {
protected:
    int listen(const std::string& event, const std::string& owner, std::optional<std::string> target, int callback)
    {
        return handle().listen(event, owner, std::move(target), callback);
    }
    std::vector<std::pair<std::string, int>> delivered() const
    {
        std::vector<std::pair<std::string, int>> list;
        for (const auto& delivery : backend->deliveries)
            list.emplace_back(delivery.label, delivery.callback);
        return list;
    }
};

TEST_F(Events, ReachTheListenersOfTheirNameAndTarget)
{
    open("tv");
    // The returned id names this listener in the delivered payload and in unlisten.
    const int id = listen("round", "main", std::nullopt, 1);
    listen("round", "tv", "tv", 2);
    listen("other", "tv", std::nullopt, 3);
    // An emit without a target reaches every listener of that name, including the one targeted at
    // tv. Listener 3 listens for another name and hears nothing.
    handle().emit("round", 7);
    EXPECT_EQ(delivered(), (std::vector<std::pair<std::string, int>>{{"main", 1}, {"tv", 2}}));
    EXPECT_EQ(backend->deliveries.front().payload, (json{{"event", "round"}, {"payload", 7}, {"id", id}}));

    backend->deliveries.clear();
    // Emitting to main reaches the untargeted listener but not the one whose target is tv.
    handle().emit("round", 8, "main");
    EXPECT_EQ(delivered(), (std::vector<std::pair<std::string, int>>{{"main", 1}}));

    backend->deliveries.clear();
    handle().unlisten(id);
    handle().emit("round", 9);
    EXPECT_EQ(delivered(), (std::vector<std::pair<std::string, int>>{{"tv", 2}}));
}

TEST_F(Events, GoOnlyIntoTheApplicationsOwnPagesAndNotToAPageThatIsGone)
{
    listen("round", "main", std::nullopt, 1);
    // The callback belongs to main's current page. Showing an outside page blocks both delivery
    // paths, and the later application page shows that the old listener and callback were dropped
    // with the page.
    const auto callback = handle().page_callback("main", 5);
    backend->show_page("main", "https://example.org/");
    handle().emit("round", 1);
    handle().call_back(callback, 1);
    EXPECT_TRUE(backend->deliveries.empty());

    // The listener went with its page; an application page again hears only its own.
    backend->show_page("main", "orvane://localhost/login");
    handle().emit("round", 1);
    handle().call_back(callback, 1);
    EXPECT_TRUE(backend->deliveries.empty());
    // A callback made for the current application page is delivered.
    handle().call_back(handle().page_callback("main", 6), "now");
    EXPECT_EQ(delivered(), (std::vector<std::pair<std::string, int>>{{"main", 6}}));
}

TEST_F(Events, ADestroyedWindowIsAnnouncedToItsListenersOnOtherPages)
{
    open("tv");
    // main listens for tv's destruction while tv's own listener goes with its window. Only main's
    // callback 4 is delivered, with tv's label as the payload.
    listen(window_destroyed_event, "main", "tv", 4);
    listen(window_destroyed_event, "tv", std::nullopt, 5);
    handle().close_window("tv");
    ASSERT_EQ(delivered(), (std::vector<std::pair<std::string, int>>{{"main", 4}}));
    EXPECT_EQ(backend->deliveries.front().payload["payload"], "tv");
}

TEST_F(Windows, ACallOffTheMainThreadEndsTheProcess)
{
    // The threadsafe style runs the death test in a fresh run of the test binary, which the extra
    // thread needs. The handle must end that process with code 101 and this message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::thread([this] { handle().close_window("main"); }).join(), ::testing::ExitedWithCode(101),
        "must run on the main thread");
}

} // namespace
} // namespace till::framework::testing
