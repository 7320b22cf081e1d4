#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "framework/fatal_error.hpp"
#include "framework/gtk/app_state.hpp"
#include "framework/heap_tuning.hpp"
#include "framework/main_thread.hpp"
#include "handles/glib_handles.hpp"

namespace till::framework {

gtk::WindowEntry* AppState::find_window(std::string_view label)
{
    const auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
}

gtk::WindowEntry* AppState::find_window(WebKitWebView* view)
{
    for (auto& [label, entry] : windows)
        if (entry->view == view)
            return entry.get();
    return nullptr;
}

Plugin* AppState::find_plugin(std::string_view name)
{
    for (auto& plugin : plugins)
        if (plugin->name() == name)
            return plugin.get();
    return nullptr;
}

AppBuilder& AppBuilder::setup(SetupHook hook)
{
    setup_ = std::move(hook);
    return *this;
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin)
{
    plugins_.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler)
{
    handler_ = std::move(handler);
    return *this;
}

namespace core {
std::vector<std::unique_ptr<Plugin>> core_plugins();
} // namespace core

App AppBuilder::build(AppContext context)
{
    auto state = std::make_shared<AppState>();
    state->context = std::move(context);
    state->setup = std::move(setup_);
    state->command_handler = std::move(handler_);
    state->plugins = core::core_plugins();
    for (auto& plugin : plugins_)
        state->plugins.push_back(std::move(plugin));
    plugins_.clear();

    for (auto& plugin : state->plugins) {
        try {
            plugin->initialize(AppHandle(state));
        } catch (const std::exception& error) {
            throw std::runtime_error("plugin " + std::string(plugin->name()) + " failed to initialise: " + error.what());
        }
    }
    return App(std::move(state));
}

namespace {

// Windows first, so that page teardown still finds the plugins it talks to.
void tear_down(AppState& app)
{
    while (!app.windows.empty()) {
        GtkWidget* window = app.windows.begin()->second->window;
        gtk_widget_destroy(window); // its destroy handler removes the entry
    }
    app.plugins.clear();
}

[[noreturn]] void end_process(AppState& app, int code)
{
    tear_down(app);
    std::fflush(stdout);
    std::fflush(stderr);
    // Threads of the web engine and the task pools may still run: end without
    // running static destructors under their feet.
    std::_Exit(code);
}

[[noreturn]] void fail_in_loop(AppState& app, const std::string& message)
{
    report_fatal_error(message);
    end_process(app, fatal_exit_code);
}

void on_ready(AppState& app)
{
    try {
        for (const auto& config : app.context.config.windows)
            if (config.create)
                gtk::create_window(app, config);
    } catch (const std::exception& error) {
        fail_in_loop(app, std::string("setting up the application failed: ") + error.what());
    }
    if (app.setup) {
        try {
            app.setup(AppHandle(app.shared_from_this()));
        } catch (const std::exception& error) {
            fail_in_loop(app, error.what());
        }
    }
}

} // namespace

void App::run(RunEventCallback on_event)
{
    AppState& app = *state_;
    keep_freed_heap_memory();
    if (!gtk_init_check(nullptr, nullptr)) {
        report_fatal_error("setting up the application failed: the display cannot be opened");
        end_process(app, fatal_exit_code);
    }
    app.automation = std::getenv("ORVANE_AUTOMATION") != nullptr;
    gtk::create_web_context(app);

    app.loop = g_main_loop_new(nullptr, FALSE);
    dispatch_to_main([state = state_] { on_ready(*state); });
    g_main_loop_run(app.loop);

    const int code = app.exit_code.value_or(0);
    if (on_event)
        on_event(AppHandle(state_), code);
    end_process(app, code);
}

const AppContext& AppHandle::context() const { return state_->context; }

void AppHandle::exit(int code) const
{
    dispatch_to_main([state = state_, code] {
        if (!state->exit_code)
            state->exit_code = code;
        if (state->loop)
            g_main_loop_quit(state->loop);
    });
}

void AppHandle::restart() const
{
    // A new process of the same executable, detached from this one, then the exit.
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length > 0) {
        gchar* argv[] = {self.data(), nullptr};
        // The exit follows whether the new process started or not.
        handles::GlibError error;
        g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out());
    }
    exit(0);
}

bool AppHandle::has_window(std::string_view label) const { return state_->find_window(label) != nullptr; }

void AppHandle::on_window_event(std::string_view label, std::function<void(const WindowEvent&)> handler) const
{
    if (auto* entry = state_->find_window(label))
        entry->handlers.push_back(std::move(handler));
}

void AppHandle::create_window(const WindowConfig& config) const { gtk::create_window(*state_, config); }

void AppHandle::close_window(std::string_view label) const
{
    if (auto* entry = state_->find_window(label)) {
        const WindowEvent event{WindowEventKind::close_requested};
        for (auto& handler : entry->handlers)
            handler(event);
        if (auto* still_there = state_->find_window(label))
            gtk_widget_destroy(still_there->window);
    }
}

std::vector<std::string> AppHandle::window_labels() const
{
    std::vector<std::string> labels;
    for (const auto& [label, entry] : state_->windows)
        labels.push_back(label);
    return labels;
}

} // namespace till::framework

namespace till::framework {

void AppHandle::add_page_script(std::string source) const { state_->page_scripts.push_back(std::move(source)); }

Plugin* AppHandle::plugin(std::string_view name) const { return state_->find_plugin(name); }

bool AppHandle::handle_command(CommandRequest& request) const
{
    return state_->command_handler && state_->command_handler(request);
}

} // namespace till::framework
