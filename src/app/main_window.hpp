#pragma once

#include <memory>

#include "app/start_report.hpp"
#include "framework/app/app_handle.hpp"

namespace till::app {

// The setup hook: ties the life of the process to the window `main`, and reports
// the till's clean start once that window shows the application's page. Throws
// when that window does not exist.
void setup_main_window(framework::AppHandle app, std::shared_ptr<StartReport> report);

// A close request of `main` ends the application with exit code 0; its first
// application page is the clean start; every other event of that window is ignored.
void on_main_window_event(const framework::AppHandle& app, StartReport& report, const framework::WindowEvent& event);

} // namespace till::app
