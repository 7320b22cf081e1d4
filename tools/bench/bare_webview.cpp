// The floor the till's start-up is measured against: one 800×800 GTK window with one
// web view that loads a built front end from a folder, and nothing else. The page is
// served the way the till serves its embedded copy (same scheme and origin, same
// fallback to index.html, same content types), so both engines get the same requests
// and the same bytes.
//
// till_bare_webview FRONT_END_DIR
//
// ORVANE_AUTOMATION, as in the till, lets WebKitWebDriver attach through
// WEBKIT_INSPECTOR_SERVER; the benchmarks run both programs that way.
//
// It is also the floor of the till's command bridge: its pages may post to a script
// message handler with reply, `window.webkit.messageHandlers.bare`, which answers
// every message at once with null, without reading it, and to
// `window.webkit.messageHandlers.bare_read`, which first takes the message's text out
// as UTF-8, as any host must before it can act on a call.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "framework/assets/content_type.hpp"
#include "handles/g_object_ptr.hpp"
#include "handles/glib_handles.hpp"

namespace {

namespace handles = till::handles;

constexpr const char* scheme = "orvane";
constexpr const char* start_page = "orvane://localhost/";
constexpr const char* profile_name = "till-bare-webview";

struct Site {
    std::filesystem::path root;
    WebKitWebView* view = nullptr;
};

// Only files inside the folder answer, whatever the page asks for.
bool is_served(const std::filesystem::path& root, const std::string& relative)
{
    const auto path = std::filesystem::path(relative).lexically_normal();
    if (relative.empty() || path.is_absolute() || (!path.empty() && *path.begin() == ".."))
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(root / path, error);
}

// The same order of candidates as the till's asset lookup: the path itself, with
// ".html", as a folder's index, and the start page for every other route.
std::optional<std::filesystem::path> resolve(const Site& site, const char* encoded_path)
{
    const handles::GlibString decoded(g_uri_unescape_string(encoded_path ? encoded_path : "", nullptr));
    std::string path = decoded ? decoded.get() : "";
    while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html", "index.html"};
    for (const auto& candidate : candidates)
        if (is_served(site.root, candidate))
            return site.root / candidate;
    return std::nullopt;
}

void not_found(WebKitURISchemeRequest* request)
{
    const handles::GlibError error(
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", webkit_uri_scheme_request_get_uri(request)));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data)
{
    const auto& site = *static_cast<const Site*>(data);
    const auto file = resolve(site, webkit_uri_scheme_request_get_path(request));
    gchar* contents = nullptr;
    gsize length = 0;
    if (!file || !g_file_get_contents(file->c_str(), &contents, &length, nullptr)) {
        not_found(request);
        return;
    }
    const handles::GlibBytes bytes(g_bytes_new_take(contents, length));
    auto stream = handles::GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));

    auto response = handles::GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    const std::string content_type(till::framework::assets::content_type_for(file->filename().string()));
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    // As the till does, so that fetch() sees the same headers.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer)
{
    const auto null = handles::GObjectPtr<JSCValue>::adopt(jsc_value_new_null(jsc_value_get_context(message)));
    webkit_script_message_reply_return_value(reply, null.get());
    return TRUE;
}

gboolean answer_once_read(
    WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    const handles::GlibString text(jsc_value_to_string(message));
    return answer_at_once(manager, message, reply, data);
}

handles::GObjectPtr<WebKitUserContentManager> create_message_handler()
{
    auto manager = handles::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), "bare", nullptr);
    g_signal_connect(manager.get(), "script-message-with-reply-received::bare", G_CALLBACK(answer_at_once), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), "bare_read", nullptr);
    g_signal_connect(
        manager.get(), "script-message-with-reply-received::bare_read", G_CALLBACK(answer_once_read), nullptr);
    return manager;
}

std::string profile_folder(const char* base)
{
    const handles::GlibString path(g_build_filename(base, profile_name, "webview", nullptr));
    return path.get();
}

// A persistent profile in the user's folders, like the till's, so that both pay for
// creating one.
handles::GObjectPtr<WebKitWebContext> create_context(Site& site, bool automation)
{
    auto data_manager = handles::GObjectPtr<WebKitWebsiteDataManager>::adopt(
        webkit_website_data_manager_new("base-data-directory", profile_folder(g_get_user_data_dir()).c_str(),
            "base-cache-directory", profile_folder(g_get_user_cache_dir()).c_str(), nullptr));
    auto context = handles::GObjectPtr<WebKitWebContext>::adopt(
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(), nullptr)));

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    webkit_web_context_register_uri_scheme(context.get(), scheme, serve, &site, nullptr);

    if (automation) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
        g_signal_connect(context.get(), "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                // The driver gets the one window there is.
                g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer view) {
                    return static_cast<WebKitWebView*>(view);
                }),
                    static_cast<Site*>(data)->view);
            }),
            &site);
    }
    return context;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: till_bare_webview FRONT_END_DIR\n";
        return 2;
    }
    std::error_code error;
    Site site{std::filesystem::canonical(argv[1], error)};
    if (error || !std::filesystem::is_regular_file(site.root / "index.html")) {
        std::cerr << "till_bare_webview: no index.html in " << argv[1] << '\n';
        return 2;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "till_bare_webview: the display cannot be opened\n";
        return 1;
    }
    const bool automation = std::getenv("ORVANE_AUTOMATION") != nullptr;
    const auto context = create_context(site, automation);
    const auto messages = create_message_handler();

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare webview");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 800);
    site.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
        messages.get(), "is-controlled-by-automation", automation, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(site.view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(site.view, start_page);
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    gtk_main();
    return 0;
}
