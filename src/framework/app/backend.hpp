#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app/app_handle.hpp"

namespace till::framework {

// The platform under the framework: windows with their web views, the monitors and
// the event loop (GTK and WebKitGTK in gtk/, a fake in the tests). The framework
// makes its checks (the main thread, a window of that label) before it calls here,
// so every function runs on the main thread and every label names a live window.
// The backend reports back what the platform does (window events, new documents,
// calls from pages) to the AppState that owns it.
class Backend {
public:
    virtual ~Backend() = default;

    // Opens the display and runs the event loop on the calling thread until quit();
    // `ready` runs first, from the loop. Throws std::runtime_error naming what failed
    // when the platform cannot start.
    virtual void run(std::function<void()> ready) = 0;
    virtual void quit() = 0;
    // Starts a new process of this program from the path it was started from (so the
    // file an update put there), detached from this one. Throws std::runtime_error
    // naming what failed.
    virtual void launch_again() = 0;

    // A window showing config.url, under a label no other window has.
    virtual void create_window(const WindowConfig& config) = 0;
    // Its destruction is reported as any other is.
    virtual void destroy_window(std::string_view label) = 0;
    virtual WindowInfo window_info(std::string_view label) const = 0;
    virtual std::vector<MonitorInfo> monitors() const = 0;
    virtual std::optional<MonitorInfo> monitor_of(std::string_view label) const = 0;
    virtual void toggle_maximize(std::string_view label) = 0;
    virtual void toggle_devtools(std::string_view label) = 0;
    // Hands `payload` to callback `callback` of the document the window shows.
    virtual void deliver_to_page(std::string_view label, int callback, const nlohmann::json& payload) = 0;
};

} // namespace till::framework
