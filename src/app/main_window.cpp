#include "app/main_window.hpp"

#include <stdexcept>

namespace till::app {

void on_main_window_event(const framework::AppHandle& app, const framework::WindowEvent& event)
{
    if (event.kind == framework::WindowEventKind::close_requested)
        app.exit(0);
}

void setup_main_window(framework::AppHandle app)
{
    if (!app.has_window("main"))
        throw std::runtime_error("the main window `main` does not exist");
    app.on_window_event("main", [app](const framework::WindowEvent& event) { on_main_window_event(app, event); });
}

} // namespace till::app
