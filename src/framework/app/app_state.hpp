#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/app_hooks.hpp"
#include "framework/app/backend.hpp"
#include "framework/app/plugin.hpp"

namespace till::framework {

// What the framework keeps of one window, whatever the platform.
struct WindowRecord {
    std::vector<std::function<void(const WindowEvent&)>> handlers;
    std::uint64_t page = 0; // counts the documents the window has shown
    bool app_page = false;  // the document shown is one of the application's pages
};

// The state every AppHandle shares. Its functions do the work of the handle's checked
// public ones and take the backend's reports; main thread only.
struct AppState : std::enable_shared_from_this<AppState> {
    AppContext context;
    std::vector<std::unique_ptr<Plugin>> plugins;
    CommandHandler command_handler;
    SetupHook setup;
    std::unique_ptr<Backend> backend;

    std::map<std::string, WindowRecord, std::less<>> windows;
    std::optional<int> exit_code;
    std::vector<std::string> page_scripts;

    struct Listener {
        std::string event;
        std::string owner; // the window whose page listens
        std::optional<std::string> target;
        int callback = 0;
    };
    std::map<int, Listener> listeners;
    int next_listener = 1;

    WindowRecord* find_window(std::string_view label);
    Plugin* find_plugin(std::string_view name);

    // The configured windows, then the setup hook; a failure ends the process.
    void start();
    // Closes every window and ends the process with `code`, at once.
    [[noreturn]] void end_process(int code);

    void create_window(const WindowConfig& config); // throws std::runtime_error
    void emit(const std::string& event, const nlohmann::json& payload, const std::optional<std::string>& target);

    // What the backend reports.
    // The window's handlers hear `kind`; a handler may add handlers, which hear the
    // next event, not this one.
    void window_event(std::string_view label, WindowEventKind kind);
    // The window shows a new document: what the last one listened for goes with it.
    void page_committed(std::string_view label, std::string_view address);
    void window_destroyed(const std::string& label);
};

// Emitted to a window's label when it has been destroyed.
inline constexpr const char* window_destroyed_event = "orvane://destroyed";

} // namespace till::framework
