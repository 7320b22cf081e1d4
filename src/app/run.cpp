/*
 * Wires the till together. It reads the start report, registers the setup hook, five plugins and
 * the command dispatcher, builds the context on its own thread, then builds and runs the app. An
 * exception while building the app is fatal.
 */
#include "app/run.hpp"

#include "app/context_thread.hpp"
#include "app/dispatch_command.hpp"
#include "app/main_window.hpp"
#include "framework/builder/app_builder.hpp"
#include "framework/plugins/http/http_plugin.hpp"
#include "framework/plugins/opener/opener_plugin.hpp"
#include "framework/plugins/process/process_plugin.hpp"
#include "framework/plugins/store/store_plugin.hpp"
#include "framework/plugins/updater/updater_plugin.hpp"
#include "framework/runtime/fatal_error.hpp"

namespace till::app {

void run()
{
    // This comes first, before the builder or the context thread starts any thread, as
    // from_environment requires.
    auto report = std::make_shared<StartReport>(StartReport::from_environment());
    framework::AppBuilder builder;
    builder.setup([report](framework::AppHandle app) { setup_main_window(std::move(app), report); });
    builder.plugin(framework::plugins::process::make_process_plugin());
    builder.plugin(framework::plugins::updater::make_updater_plugin());
    builder.plugin(framework::plugins::store::make_store_plugin());
    builder.plugin(framework::plugins::http::make_http_plugin());
    builder.plugin(framework::plugins::opener::make_opener_plugin());
    builder.invoke_handler(dispatch_command);

    framework::AppContext context = build_context_on_own_thread(packaged_data());

    // The optional keeps the build inside the try while run stays outside it, so an exception from
    // the event loop is not reported as a build error.
    std::optional<framework::App> app;
    try {
        app.emplace(builder.build(std::move(context)));
    } catch (const std::exception& error) {
        framework::fatal_error(std::string("error while running the application: ") + error.what());
    }
    // Nothing vetoes an exit.
    app->run({});
}

} // namespace till::app
