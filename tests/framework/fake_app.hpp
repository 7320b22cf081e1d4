#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "framework/app/app_state.hpp"
#include "framework/app/plugin.hpp"
#include "framework/bridge/route_call.hpp"
#include "framework/builder/app_builder.hpp"

namespace till::framework::testing {

// Windows kept in memory: what the framework asked of the platform, and what reached
// the pages. It reports destruction as the platform does.
class FakeBackend final : public Backend {
public:
    struct Window {
        WindowConfig config;
        WindowInfo info;
        std::optional<MonitorInfo> monitor;
        int devtools_opened = 0;
    };
    struct Delivery {
        std::string label;
        int callback = 0;
        nlohmann::json payload;
    };

    explicit FakeBackend(AppState& app) : app_(app) { }

    void run(std::function<void()> ready) override { ready(); }
    void quit() override { ++quits; }
    void launch_again() override
    {
        if (launch_fails)
            throw std::runtime_error("the program /opt/till/orvane could not be started: No such file or directory");
        ++launches;
    }

    void create_window(const WindowConfig& config) override
    {
        if (config.label == refused_label)
            throw std::runtime_error("the platform refused the window");
        auto& window = windows[config.label];
        window.config = config;
        window.info.label = config.label;
        window.info.title = config.title;
    }
    void destroy_window(std::string_view label) override
    {
        ++destroyed[std::string(label)];
        app_.window_destroyed(std::string(label));
        windows.erase(std::string(label));
    }
    WindowInfo window_info(std::string_view label) const override { return windows.at(std::string(label)).info; }
    std::vector<MonitorInfo> monitors() const override { return screens; }
    std::optional<MonitorInfo> monitor_of(std::string_view label) const override
    {
        return windows.at(std::string(label)).monitor;
    }
    void toggle_maximize(std::string_view label) override
    {
        auto& info = windows.at(std::string(label)).info;
        info.maximized = !info.maximized;
    }
    void toggle_devtools(std::string_view label) override { ++windows.at(std::string(label)).devtools_opened; }
    void deliver_to_page(std::string_view label, int callback, const nlohmann::json& payload) override
    {
        deliveries.push_back({std::string(label), callback, payload});
    }

    // What the platform reports on its own.
    void show_page(const std::string& label, const std::string& address) { app_.page_committed(label, address); }
    void press_close_button(const std::string& label) { app_.window_event(label, WindowEventKind::close_requested); }

    std::map<std::string, Window> windows;
    std::map<std::string, int> destroyed;
    std::vector<MonitorInfo> screens;
    std::vector<Delivery> deliveries;
    std::string refused_label = "refused";
    int quits = 0;
    int launches = 0;
    bool launch_fails = false;

private:
    AppState& app_;
};

// The answer a call got, once it has one.
struct Answer {
    bool ok = false;
    nlohmann::json value;
};

class AnswerSlot {
public:
    Reply reply()
    {
        return Reply([answer = answer_](bool ok, nlohmann::json value) {
            EXPECT_FALSE(*answer) << "answered twice";
            *answer = Answer{ok, std::move(value)};
        });
    }
    // The answer, after the main loop has run until there is one.
    const Answer& get() const
    {
        while (!*answer_)
            g_main_context_iteration(nullptr, TRUE);
        return **answer_;
    }

private:
    std::shared_ptr<std::optional<Answer>> answer_ = std::make_shared<std::optional<Answer>>();
};

// An application on the fake backend, with the framework's own plugins. The test's
// thread owns the main loop, as the event loop's thread does in the till.
class FakeApp : public ::testing::Test {
protected:
    FakeApp() { g_main_context_acquire(g_main_context_default()); }
    ~FakeApp() override { g_main_context_release(g_main_context_default()); }

    // Builds the application; `context` as the test has prepared it.
    void build(AppBuilder builder = AppBuilder())
    {
        app.emplace(builder.build(std::move(context), [this](AppState& state) {
            auto made = std::make_unique<FakeBackend>(state);
            backend = made.get();
            return made;
        }));
    }
    AppHandle handle() const { return app->handle(); }

    // A window showing one of the application's pages.
    void open(const std::string& label, const std::string& address = "orvane://localhost/")
    {
        WindowConfig config;
        config.label = label;
        handle().create_window(config);
        backend->show_page(label, address);
    }

    // Calls a command of a plugin as the bridge hands it over, from `window`.
    Answer call_plugin(std::string_view plugin, std::string command, nlohmann::json args, std::string window = "main")
    {
        AnswerSlot slot;
        auto* target = handle().plugin(plugin);
        EXPECT_NE(target, nullptr) << plugin;
        target->handle(PluginCall{.command = std::move(command),
            .request = CommandRequest{.name = std::string("plugin:") + std::string(plugin),
                .args = std::move(args),
                .window_label = std::move(window),
                .reply = slot.reply()}});
        return slot.get();
    }

    AppContext context;
    std::optional<App> app;
    FakeBackend* backend = nullptr;
};

} // namespace till::framework::testing
