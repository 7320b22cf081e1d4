/*
 * Builds a GTK toplevel holding one WebKit view from a window config. in_logical_pixels first
 * turns a request given in physical pixels into GDK's logical ones. open_window then sets the
 * window up, connects its signals, and registers the WindowEntry under its label before it loads
 * the page and shows the window. Each signal connection carries its own heap WindowContext, freed
 * when that connection goes. The handlers forward close requests, focus, committed loads and
 * destruction to the backend's core, and the destroy handler also removes the entry from the
 * backend's map.
 */
#include "framework/gtk/gtk_backend.hpp"
#include "handles/glib_handles.hpp"

namespace till::framework::gtk {

namespace {

void set_icon(GtkWindow* window, const WindowIcon& icon)
{
    if (icon.rgba.empty())
        return;
    // The pixels are read as 8-bit RGBA rows of width * 4 bytes with no padding: a 32 x 32 icon is
    // 4096 bytes, in rows of 128.
    const handles::GlibBytes bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    auto pixbuf = handles::GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
    // The window takes its own reference to the pixbuf, so the local one can drop at return.
    gtk_window_set_icon(window, pixbuf.get());
}

std::string page_address(const std::string& url)
{
    // Full web addresses, and addresses already under the application origin, pass through
    // unchanged.
    if (url.starts_with("http://") || url.starts_with("https://") || url.starts_with(std::string(app_origin)))
        return url;
    // The start page is the application's root address.
    if (url.empty() || url == "index.html" || url == "/")
        return std::string(app_origin) + "/";
    // Reached only with a non-empty url, so front() has a character to read: "about.html" and
    // "/about.html" both become the origin followed by "/about.html".
    return std::string(app_origin) + (url.front() == '/' ? "" : "/") + url;
}

// The monitor whose physical area holds the point; else the primary one, else the first.
GdkMonitor* monitor_at_physical_point(GdkDisplay* display, std::optional<int> x, std::optional<int> y)
{
    const int count = gdk_display_get_n_monitors(display);
    // Without both coordinates the search is skipped. The ranges are half open: a monitor at x 0
    // that is 3840 wide holds x 0 to 3839, and x 3840 belongs to its neighbour.
    for (int i = 0; x && y && i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        const GdkRectangle area = physical_area(monitor);
        if (*x >= area.x && *x < area.x + area.width && *y >= area.y && *y < area.y + area.height)
            return monitor;
    }
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display))
        return primary;
    return count > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

// GDK places windows in logical pixels, the physical ones divided by the scale of the
// monitor that holds them. A corner on no monitor maps with the primary monitor's scale.
WindowConfig in_logical_pixels(WindowConfig config)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!config.physical_pixels || !display)
        return config;
    GdkMonitor* holder = monitor_at_physical_point(display, config.x, config.y);
    if (!holder)
        return config;
    GdkRectangle area;
    gdk_monitor_get_geometry(holder, &area);
    const int scale = gdk_monitor_get_scale_factor(holder);
    if (config.x && config.y) {
        // The offset from the monitor's physical corner is divided by the scale, and the logical
        // corner is added back. With geometry x 1920 at scale 2, the physical corner is 3840, so x
        // 4000 becomes 1920 + 160 / 2 = 2000.
        config.x = area.x + (*config.x - area.x * scale) / scale;
        config.y = area.y + (*config.y - area.y * scale) / scale;
    }
    // Rounded up, so that a window sized to its monitor still covers it.
    config.width = (config.width + scale - 1) / scale;
    // Same rounding: a height of 1001 at scale 2 gives (1001 + 1) / 2 = 501 logical pixels.
    config.height = (config.height + scale - 1) / scale;
    // Marks the config as converted, so passing it through again changes nothing.
    config.physical_pixels = false;
    return config;
}

// Full screen on the monitor that holds the window's requested corner.
void fullscreen_where_placed(GtkWindow* window, const WindowConfig& config)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor
        = display && config.x && config.y ? gdk_display_get_monitor_at_point(display, *config.x, *config.y) : nullptr;
    if (!monitor) {
        gtk_window_fullscreen(window);
        return;
    }
    // The fullscreen call takes the monitor's index, found by comparing against each monitor of
    // the display.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        if (gdk_display_get_monitor(display, i) == monitor)
            gtk_window_fullscreen_on_monitor(window, gtk_window_get_screen(window), i);
}

// One copy per signal connection, each freed by delete_window_context when its own connection
// goes, so no handler depends on another handler's copy.
struct WindowContext {
    GtkBackend* app;
    std::string label;
};

// A new document in the view: host events reach it only when it is an application
// page, which registers its own.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    // Only the commit is forwarded, because at that point the view's address is the address of the
    // new document.
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    const auto* context = static_cast<WindowContext*>(data);
    const char* address = webkit_web_view_get_uri(view);
    context->app->core.page_committed(context->label, address ? address : "");
}

gboolean report_event(WindowContext* context, WindowEventKind kind)
{
    context->app->core.window_event(context->label, kind);
    return FALSE; // nothing vetoes a close
}

void delete_window_context(gpointer data, GClosure*) { delete static_cast<WindowContext*>(data); }

void open_window(GtkBackend& app, const WindowConfig& requested)
{
    const WindowConfig config = in_logical_pixels(requested);

    auto entry = std::make_unique<WindowEntry>();
    entry->label = config.label;
    entry->content = create_bridge(app);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    entry->window = window;
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    set_icon(GTK_WINDOW(window), app.context.icon);
    if (config.x && config.y)
        gtk_window_move(GTK_WINDOW(window), *config.x, *config.y);
    // An unknown parent label leaves the window without a parent.
    if (config.parent)
        if (auto* parent = app.find_window(*config.parent))
            gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(parent->window));
    if (!config.focus)
        gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);

    // Every view shares app.web_context, while each view gets its own content manager from
    // create_bridge.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(),
        "user-content-manager", entry->content.get(), "is-controlled-by-automation", app.automation, nullptr));
    entry->view = view;
    confine_to_application(view);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    g_signal_connect_data(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        return report_event(static_cast<WindowContext*>(data), WindowEventKind::close_requested);
    }),
        new WindowContext{&app, config.label}, delete_window_context, G_CONNECT_DEFAULT);
    g_signal_connect_data(window, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        return report_event(static_cast<WindowContext*>(data), WindowEventKind::focus_changed);
    }),
        new WindowContext{&app, config.label}, delete_window_context, G_CONNECT_DEFAULT);

    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), new WindowContext{&app, config.label},
        delete_window_context, G_CONNECT_DEFAULT);
    g_signal_connect_data(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* context = static_cast<WindowContext*>(data);
        // The framework hears of it while the entry still stands.
        context->app->core.window_destroyed(context->label);
        context->app->windows.erase(context->label);
    }),
        new WindowContext{&app, config.label}, delete_window_context, G_CONNECT_DEFAULT);

    // Registered before the page loads and the window shows, so find_window already knows the
    // label when the load and show signals arrive.
    app.windows.emplace(config.label, std::move(entry));

    webkit_web_view_load_uri(view, page_address(config.url).c_str());
    if (config.fullscreen)
        fullscreen_where_placed(GTK_WINDOW(window), config);
    if (config.visible)
        gtk_widget_show_all(window);
    // Presented only when the config asks for both visibility and focus, so a hidden window is
    // never raised.
    if (config.focus && config.visible)
        gtk_window_present(GTK_WINDOW(window));
}

} // namespace

void GtkBackend::create_window(const WindowConfig& config) { open_window(*this, config); }

} // namespace till::framework::gtk
