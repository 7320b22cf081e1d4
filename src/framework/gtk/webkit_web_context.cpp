#include <string>

#include "framework/config/web_view_data_folder.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "handles/glib_handles.hpp"

namespace till::framework::gtk {

namespace {

// WebKit keeps the memory of content drawn and removed (notices, the busy bar, table rows) until
// its memory-pressure handler releases it, and by default the handler waits for a share of the
// machine's memory: over a shift the web process grew to 1.7 GB before letting go. Under this
// limit it lets go once its footprint passes half of it (WebKit's own thresholds, kept), near
// 800 MB of RSS; a lower one would come closer to what a long ticket list itself holds.
constexpr guint web_process_memory_limit_mb = 1200;

using MemoryPressureSettings
    = handles::UniqueHandle<WebKitMemoryPressureSettings*, &webkit_memory_pressure_settings_free>;

std::string per_user_folder(const char* base, const std::string& identifier)
{
    const std::string folder(web_view_data_folder);
    const handles::GlibString path(g_build_filename(base, identifier.c_str(), folder.c_str(), nullptr));
    return path.get();
}

} // namespace

void create_web_context(GtkBackend& app)
{
    const std::string& identifier = app.context.config.identifier;
    // The web view's profile is kept under the application's identifier.
    auto data_manager = handles::GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", per_user_folder(g_get_user_data_dir(), identifier).c_str(), "base-cache-directory",
        per_user_folder(g_get_user_cache_dir(), identifier).c_str(), nullptr));
    const MemoryPressureSettings memory(webkit_memory_pressure_settings_new());
    webkit_memory_pressure_settings_set_memory_limit(memory.get(), web_process_memory_limit_mb);
    app.web_context
        = handles::GObjectPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT,
            "website-data-manager", data_manager.get(), "memory-pressure-settings", memory.get(), nullptr)));

    // The shop is Colombian: pages format numbers and dates, and ask servers, in its
    // Spanish whatever the machine's locale.
    const gchar* const languages[] = {"es-CO", "es", nullptr};
    webkit_web_context_set_preferred_languages(app.web_context.get(), languages);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.web_context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
    register_asset_scheme(app, app.web_context.get());

    if (app.automation)
        enable_automation(app);
}

} // namespace till::framework::gtk
