/*
 * Ties the window `main` to the process lifetime and to the start report through an event handler
 * registered at setup.
 */
#include "app/main_window.hpp"

#include <stdexcept>

namespace till::app {

void on_main_window_event(const framework::AppHandle& app, StartReport& report, const framework::WindowEvent& event)
{
    if (event.kind == framework::WindowEventKind::close_requested)
        app.exit(0);
    else if (event.kind == framework::WindowEventKind::app_page_shown)
        report.started();
}

void setup_main_window(framework::AppHandle app, std::shared_ptr<StartReport> report)
{
    if (!app.has_window("main"))
        throw std::runtime_error("the main window `main` does not exist");
    // The handler keeps a copy of the app handle and a share of the report, so both stay valid
    // while the handler exists.
    app.on_window_event("main", [app, report = std::move(report)](const framework::WindowEvent& event) {
        on_main_window_event(app, *report, event);
    });
}

} // namespace till::app
