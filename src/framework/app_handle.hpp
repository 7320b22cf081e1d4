#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app_context.hpp"

namespace till::framework {

struct AppState;

enum class WindowEventKind { close_requested, destroyed, focus_changed, resized, moved, other };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::other;
};

struct MonitorInfo {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // physical pixels
    double scale_factor = 1;
};

struct WindowInfo {
    std::string label;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false, maximized = false, minimized = false, focused = false, visible = true;
};

// The shared handle through which any code reaches the running application. Copies
// share one state; the state lives as long as any copy. Main thread only, except
// where a function says otherwise.
class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

    const AppContext& context() const;

    // Queues an exit with `code`; safe from any thread. The event loop takes it after
    // the current event, closes every window and ends the process with that code.
    void exit(int code) const;
    // Starts the program again, then exits with code 0.
    void restart() const;

    bool has_window(std::string_view label) const;
    // The handler is owned by the window and goes with it.
    void on_window_event(std::string_view label, std::function<void(const WindowEvent&)> handler) const;
    void create_window(const WindowConfig& config) const; // throws std::runtime_error
    void close_window(std::string_view label) const;
    std::optional<WindowInfo> window_info(std::string_view label) const;
    std::vector<std::string> window_labels() const;
    std::vector<MonitorInfo> monitors() const;
    std::optional<MonitorInfo> monitor_of(std::string_view label) const;
    void toggle_maximize(std::string_view label) const;
    void toggle_devtools(std::string_view label) const;

    // Page-script event listeners. A listener belongs to the page of `owner` and
    // hears events of that name emitted to every window, or to its target label.
    int listen(const std::string& event, const std::string& owner, std::optional<std::string> target, int callback) const;
    void unlisten(int listener) const;
    // Hands `payload` to one callback that page script registered in `label`'s page.
    void call_back(std::string_view label, int callback, const nlohmann::json& payload) const;
    // Delivers `payload` to the listeners of `event`; with a target only to those
    // that listen for that label (or for any).
    void emit(const std::string& event, const nlohmann::json& payload, std::optional<std::string> target = std::nullopt) const;

    // A script for the top frame of every application page opened from now on.
    void add_page_script(std::string source) const;

    // The registered plugin of that name, or none.
    class Plugin* plugin(std::string_view name) const;
    // Hands a host command to the application's command handler; false when it
    // did not take it.
    bool handle_command(struct CommandRequest& request) const;

private:
    std::shared_ptr<AppState> state_;
};

} // namespace till::framework
