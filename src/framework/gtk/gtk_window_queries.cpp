/*
 * Answers the backend's monitor and window queries from GDK and GTK, and carries out toggles and
 * event delivery for one labelled window. Monitors are reported in physical pixels: their logical
 * geometry times their integer scale. Each monitor gets a name kept on its GdkMonitor as object
 * data, assigned lazily the first time a monitor without one is described. Window queries look the
 * label up in the backend's map and return an empty or default answer for an unknown label.
 */
#include <cmath>
#include <vector>

#include "framework/app/monitor_names.hpp"
#include "framework/gtk/gtk_backend.hpp"

namespace till::framework::gtk {

GdkRectangle physical_area(GdkMonitor* monitor)
{
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // A monitor at logical x 1920 that is 1920 wide, at scale 2, spans physical x 3840 to 7679.
    return GdkRectangle{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
}

namespace {

// A monitor's name lives on its GdkMonitor, which GDK keeps for as long as the monitor
// is connected and drops when it goes.
constexpr const char* monitor_name_key = "orvane-monitor-name";

const char* kept_name(GdkMonitor* monitor)
{
    return static_cast<const char*>(g_object_get_data(G_OBJECT(monitor), monitor_name_key));
}

// Names the display's monitors that have no name yet. GDK names a monitor by its model
// only, which under Wayland two screens of one make share.
void name_monitors(GdkDisplay* display)
{
    // Parallel vectors: index i of connected, monitors and names all refer to the same monitor.
    std::vector<GdkMonitor*> connected;
    std::vector<NamedMonitor> monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        const char* model = gdk_monitor_get_model(monitor);
        const char* kept = kept_name(monitor);
        connected.push_back(monitor);
        monitors.push_back(
            {.model = model ? model : "", .kept = kept ? std::optional<std::string>(kept) : std::nullopt});
    }
    const auto names = monitor_names(monitors);
    for (std::size_t i = 0; i < connected.size(); ++i) {
        // A monitor that already holds a name keeps it, so its name stays the same while the
        // object lives; g_free releases the copy when the object goes.
        if (!monitors[i].kept)
            g_object_set_data_full(G_OBJECT(connected[i]), monitor_name_key, g_strdup(names[i].c_str()), g_free);
    }
}

std::string monitor_name(GdkMonitor* monitor)
{
    // Naming runs only when this monitor has no name yet, and it names every unnamed monitor of
    // its display at once.
    if (!kept_name(monitor))
        name_monitors(gdk_monitor_get_display(monitor));
    const char* name = kept_name(monitor);
    // Empty when naming still left the monitor without a name.
    return name ? name : "";
}

MonitorInfo describe(GdkMonitor* monitor)
{
    const GdkRectangle area = physical_area(monitor);
    return MonitorInfo{.name = monitor_name(monitor),
        .x = area.x,
        .y = area.y,
        .width = area.width,
        .height = area.height,
        .scale_factor = static_cast<double>(gdk_monitor_get_scale_factor(monitor))};
}

} // namespace

std::vector<MonitorInfo> GtkBackend::monitors() const
{
    std::vector<MonitorInfo> result;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return result;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i)
        result.push_back(describe(gdk_display_get_monitor(display, i)));
    return result;
}

std::optional<MonitorInfo> GtkBackend::monitor_of(std::string_view label) const
{
    auto* entry = find_window(label);
    if (!entry)
        return std::nullopt;
    // A window that is not yet realized has no GdkWindow, so it has no monitor.
    GdkWindow* surface = gtk_widget_get_window(entry->window);
    GdkDisplay* display = gdk_display_get_default();
    if (!surface || !display)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, surface);
    if (!monitor)
        return std::nullopt;
    return describe(monitor);
}

WindowInfo GtkBackend::window_info(std::string_view label) const
{
    auto* entry = find_window(label);
    if (!entry)
        return {};
    GtkWindow* window = GTK_WINDOW(entry->window);
    WindowInfo info;
    info.label = entry->label;
    const char* title = gtk_window_get_title(window);
    info.title = title ? title : "";
    // Position and size are the logical values GTK reports; the window plugin scales them by the
    // monitor's factor.
    gtk_window_get_position(window, &info.x, &info.y);
    gtk_window_get_size(window, &info.width, &info.height);
    GdkWindow* surface = gtk_widget_get_window(entry->window);
    // Without a surface, every state flag reads false.
    const GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState{};
    info.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    info.maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
    info.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
    info.focused = gtk_window_is_active(window);
    info.visible = gtk_widget_get_visible(entry->window);
    return info;
}

void GtkBackend::toggle_maximize(std::string_view label)
{
    if (auto* entry = find_window(label)) {
        GtkWindow* window = GTK_WINDOW(entry->window);
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
    }
}

void GtkBackend::toggle_devtools(std::string_view label)
{
    if (auto* entry = find_window(label)) {
        WebKitSettings* settings = webkit_web_view_get_settings(entry->view);
        // Developer extras are turned on before the inspector is shown, and each call shows the
        // inspector whatever its current state.
        webkit_settings_set_enable_developer_extras(settings, TRUE);
        webkit_web_inspector_show(webkit_web_view_get_inspector(entry->view));
    }
}

// Hands one event to a listener's page through the bridge's own script world.
void GtkBackend::deliver_to_page(std::string_view label, int callback, const nlohmann::json& event)
{
    auto* window = find_window(label);
    if (!window)
        return;
    const nlohmann::json message{{"callback", callback}, {"payload", event}};
    // The message is dumped once, replacing invalid UTF-8, and that text is dumped again as a JSON
    // string. So detail is a quoted string literal the page must parse: {"callback":3,...} arrives
    // as "{\"callback\":3,...}".
    const std::string detail
        = nlohmann::json(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).dump();
    const std::string script
        = "document.dispatchEvent(new CustomEvent('orvane-host-event', { detail: " + detail + " }));";
    // Runs in the bridge's script world with no completion callback, so a failure is not reported
    // back.
    webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), bridge_world,
        nullptr, nullptr, nullptr, nullptr);
}

} // namespace till::framework::gtk
