#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/config/app_context.hpp"

namespace till::framework {

struct AppState;

// `app_page_shown`: the window has begun to show one of the application's own pages.
enum class WindowEventKind { close_requested, destroyed, focus_changed, resized, moved, app_page_shown, other };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::other;
};

struct MonitorInfo {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // physical pixels
    double scale_factor = 1;
};

// A callback that page script registered in one page of a window. It goes with that
// page: once the window shows another document, nothing reaches it any more.
struct PageCallback {
    std::string window_label;
    std::uint64_t page = 0; // which of the window's documents registered it
    int id = 0;
};

struct WindowInfo {
    std::string label;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false, maximized = false, minimized = false, focused = false, visible = true;
};

// The shared handle through which any code reaches the running application. Copies
// share one state; the state lives as long as any copy. Main thread only, except
// where a function says otherwise: a call from another thread ends the process.
class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<AppState> state) : state_(std::move(state)) { }

    const AppContext& context() const;

    // Queues an exit with `code`; safe from any thread. The event loop takes it after
    // the current event, closes every window and ends the process with that code.
    void exit(int code) const;
    // Starts the program again, then exits with code 0. When the new process cannot be
    // started, says so on standard error, throws std::runtime_error naming what failed
    // and leaves this one running: a till that ends without a successor leaves the
    // shop without one.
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

    // Page-script event listeners. A listener belongs to the page `owner` shows now,
    // and hears events of that name emitted to every window, or to its target label.
    // Events and callbacks reach only the application's own pages; a window's
    // listeners go when it shows another document.
    int listen(
        const std::string& event, const std::string& owner, std::optional<std::string> target, int callback) const;
    void unlisten(int listener) const;
    // Callback `id` of the page that `label` shows now.
    PageCallback page_callback(std::string label, int id) const;
    // Hands `payload` to the callback, while its page is still shown.
    void call_back(const PageCallback& callback, const nlohmann::json& payload) const;
    // Delivers `payload` to the listeners of `event`; with a target only to those
    // that listen for that label (or for any).
    void emit(const std::string& event, const nlohmann::json& payload,
        std::optional<std::string> target = std::nullopt) const;

    // A script for the top frame of every application page opened from now on; for
    // plugins, as they initialise.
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
