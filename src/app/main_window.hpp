#pragma once

#include "framework/app_handle.hpp"

namespace till::app {

// The setup hook: ties the life of the process to the window `main`. Throws when
// that window does not exist.
void setup_main_window(framework::AppHandle app);

// A close request of `main` ends the application with exit code 0; every other
// event of that window is ignored.
void on_main_window_event(const framework::AppHandle& app, const framework::WindowEvent& event);

} // namespace till::app
