#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/app/app_handle.hpp"
#include "framework/app/app_hooks.hpp"
#include "framework/app/plugin.hpp"

namespace till::framework {

using RunEventCallback = std::function<void(AppHandle, int exit_code)>;

class App;
class Backend;
// Makes the platform's backend for the application whose state it reports to.
using BackendFactory = std::function<std::unique_ptr<Backend>(AppState&)>;

class AppBuilder {
public:
    AppBuilder& setup(SetupHook hook);
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    AppBuilder& invoke_handler(CommandHandler handler);
    // Initialises the core and registered plugins in order; throws std::runtime_error.
    // The application runs on GTK and WebKitGTK.
    App build(AppContext context);
    // The same on another backend.
    App build(AppContext context, const BackendFactory& make_backend);

private:
    SetupHook setup_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    CommandHandler handler_;
};

class App {
public:
    // Runs the event loop on the calling thread; never returns.
    [[noreturn]] void run(RunEventCallback on_event);
    AppHandle handle() const { return AppHandle(state_); }

private:
    friend class AppBuilder;
    explicit App(std::shared_ptr<AppState> state) : state_(std::move(state)) { }
    std::shared_ptr<AppState> state_;
};

} // namespace till::framework
