/*
 * Builds the application state from the builder's parts, initialises core plugins and then
 * registered ones in that order, and runs the backend's event loop until it returns, then ends the
 * process with the recorded exit code.
 */
#include "framework/builder/app_builder.hpp"

#include <stdexcept>

#include "framework/app/app_state.hpp"
#include "framework/core_plugins/core_plugins.hpp"
#include "framework/runtime/fatal_error.hpp"
#include "framework/runtime/heap_tuning.hpp"

namespace till::framework {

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

App AppBuilder::build(AppContext context, const BackendFactory& make_backend)
{
    auto state = std::make_shared<AppState>();
    state->context = std::move(context);
    state->setup = std::move(setup_);
    state->command_handler = std::move(handler_);
    state->backend = make_backend(*state);
    state->plugins = core_plugins::core_plugins();
    for (auto& plugin : plugins_)
        state->plugins.push_back(std::move(plugin));
    // The moved-from entries are null pointers; clearing drops them, so the builder holds no
    // plugins after build.
    plugins_.clear();

    for (auto& plugin : state->plugins) {
        try {
            plugin->initialize(AppHandle(state));
        } catch (const std::exception& error) {
            // The plugin's name is added to the message; the first failing plugin stops the build,
            // and later ones are not initialised.
            throw std::runtime_error(
                "plugin " + std::string(plugin->name()) + " failed to initialise: " + error.what());
        }
    }
    return App(std::move(state));
}

void App::run(RunEventCallback on_event)
{
    AppState& app = *state_;
    keep_freed_heap_memory();
    try {
        // The start function runs through the backend and holds its own reference to the state.
        app.backend->run([state = state_] { state->start(); });
    } catch (const std::exception& error) {
        report_fatal_error(std::string("setting up the application failed: ") + error.what());
        app.end_process(fatal_exit_code);
    }
    // With no exit code recorded, the process ends with 0.
    const int code = app.exit_code.value_or(0);
    if (on_event)
        on_event(AppHandle(state_), code);
    app.end_process(code);
}

} // namespace till::framework
