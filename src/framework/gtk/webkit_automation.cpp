#include "framework/gtk/gtk_backend.hpp"
#include "handles/unique_handle.hpp"

namespace till::framework::gtk {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data)
{
    auto& app = *static_cast<GtkBackend*>(data);
    // The driver works in the application's own windows: it gets the main window
    // first, and a fresh window for every further browsing context it asks for.
    if (!app.automation_has_main) {
        app.automation_has_main = true;
        if (auto* main = app.find_window("main"))
            return main->view;
    }
    WindowConfig config;
    config.label = "automation-" + std::to_string(app.next_automation_window++);
    config.title = app.context.config.product_name;
    app.core.create_window(config);
    return app.find_window(config.label)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    auto& app = *static_cast<GtkBackend*>(data);
    const handles::UniqueHandle<WebKitApplicationInfo*, &webkit_application_info_unref> info(
        webkit_application_info_new());
    webkit_application_info_set_name(info.get(), app.context.config.product_name.c_str());
    const auto& v = app.context.config.version;
    webkit_application_info_set_version(info.get(), v.major(), v.minor(), v.patch());
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &app);
}

} // namespace

// Only on request (ORVANE_AUTOMATION set): WebKitWebDriver can then drive the
// application's pages through the inspector server named by WEBKIT_INSPECTOR_SERVER.
void enable_automation(GtkBackend& app)
{
    webkit_web_context_set_automation_allowed(app.web_context.get(), TRUE);
    g_signal_connect(app.web_context.get(), "automation-started", G_CALLBACK(on_automation_started), &app);
}

} // namespace till::framework::gtk
