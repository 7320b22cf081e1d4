#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/app/app_state.hpp"
#include "framework/config/app_origin.hpp"
#include "handles/g_object_ptr.hpp"

namespace till::framework::gtk {

// One window with its one web view, under one label.
struct WindowEntry {
    std::string label;
    GtkWidget* window = nullptr; // a toplevel: GTK owns it until it is destroyed
    WebKitWebView* view = nullptr;
    handles::GObjectPtr<WebKitUserContentManager> content;
};

// The framework's windows as GTK windows, each holding one WebKitGTK view, on the
// GLib main loop.
class GtkBackend final : public Backend {
public:
    explicit GtkBackend(AppState& state) : core(state), context(state.context) { }

    void run(std::function<void()> ready) override;
    void quit() override;
    void launch_again() override;
    void create_window(const WindowConfig& config) override;
    void destroy_window(std::string_view label) override;
    WindowInfo window_info(std::string_view label) const override;
    std::vector<MonitorInfo> monitors() const override;
    std::optional<MonitorInfo> monitor_of(std::string_view label) const override;
    void toggle_maximize(std::string_view label) override;
    void toggle_devtools(std::string_view label) override;
    void deliver_to_page(std::string_view label, int callback, const nlohmann::json& payload) override;

    WindowEntry* find_window(std::string_view label) const;

    AppState& core; // owns this backend
    const AppContext& context;
    handles::GObjectPtr<WebKitWebContext> web_context;
    std::map<std::string, std::unique_ptr<WindowEntry>, std::less<>> windows;
    GMainLoop* loop = nullptr;
    std::string executable; // resolved at start; empty when it could not be read
    bool automation = false;
    bool automation_has_main = false; // the driver's first browsing context is `main`
    int next_automation_window = 1;
};

// Creates the shared web context: the application's scheme, its data folders and,
// when asked for, automation.
void create_web_context(GtkBackend& app);
void register_asset_scheme(GtkBackend& app, WebKitWebContext* context);
handles::GObjectPtr<WebKitUserContentManager> create_bridge(GtkBackend& app);
void enable_automation(GtkBackend& app);
// Keeps the view on the application's pages: it takes no drops, refuses navigations
// its page starts to any other address, and offers no context-menu entry that leaves.
void confine_to_application(WebKitWebView* view);
// The monitor's area on the desktop in physical pixels; GDK gives it in logical ones.
GdkRectangle physical_area(GdkMonitor* monitor);

inline constexpr const char* bridge_world = "orvane-bridge";

} // namespace till::framework::gtk
