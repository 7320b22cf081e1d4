#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/app_builder.hpp"
#include "handles/g_object_ptr.hpp"

namespace till::framework {

namespace gtk {

// One window with its one web view, under one label.
struct WindowEntry {
    std::string label;
    GtkWidget* window = nullptr; // a toplevel: GTK owns it until it is destroyed
    WebKitWebView* view = nullptr;
    handles::GObjectPtr<WebKitUserContentManager> content;
    std::vector<std::function<void(const WindowEvent&)>> handlers;
    std::uint64_t page = 0; // counts the documents the view has shown
    bool app_page = false; // the document shown is one of the application's pages
};

} // namespace gtk

struct AppState : std::enable_shared_from_this<AppState> {
    AppContext context;
    std::vector<std::unique_ptr<Plugin>> plugins;
    CommandHandler command_handler;
    SetupHook setup;

    handles::GObjectPtr<WebKitWebContext> web_context;
    std::map<std::string, std::unique_ptr<gtk::WindowEntry>, std::less<>> windows;
    GMainLoop* loop = nullptr;
    std::optional<int> exit_code;
    bool automation = false;
    bool automation_has_main = false; // the driver's first browsing context is `main`
    int next_automation_window = 1;
    std::vector<std::string> page_scripts;

    struct Listener {
        std::string event;
        std::string owner; // the window whose page listens
        std::optional<std::string> target;
        int callback = 0;
    };
    std::map<int, Listener> listeners;
    int next_listener = 1;

    gtk::WindowEntry* find_window(std::string_view label);
    gtk::WindowEntry* find_window(WebKitWebView* view);
    Plugin* find_plugin(std::string_view name);
};

namespace gtk {

// Creates the shared web context: the application's scheme, its data folders and,
// when asked for, automation.
void create_web_context(AppState& app);
void register_asset_scheme(AppState& app, WebKitWebContext* context);
handles::GObjectPtr<WebKitUserContentManager> create_bridge(AppState& app);
void enable_automation(AppState& app);
WindowEntry& create_window(AppState& app, const WindowConfig& requested);
// The monitor's area on the desktop in physical pixels; GDK gives it in logical ones.
GdkRectangle physical_area(GdkMonitor* monitor);

inline constexpr const char* app_scheme = "orvane";
inline constexpr const char* bridge_world = "orvane-bridge";
// Emitted to a window's label when it has been destroyed.
inline constexpr const char* window_destroyed_event = "orvane://destroyed";
inline constexpr std::string_view app_origin = "orvane://localhost";

} // namespace gtk

} // namespace till::framework
