/*
 * Serves the application's scheme to WebKit. Each request's address goes to serve_asset over the
 * context's asset set. A found asset is answered as a 200 response with its content type, and a
 * missing one as a not-found error.
 */
#include <string>

#include <libsoup/soup.h>

#include "framework/assets/serve_asset.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "handles/glib_handles.hpp"

namespace till::framework::gtk {

namespace {

void answer(WebKitURISchemeRequest* request, assets::AssetAnswer asset)
{
    const auto size = static_cast<gint64>(asset.body.size());
    // The body moves to the heap and is owned by the GBytes, whose free function deletes it once
    // the stream and response let go, so it is never copied.
    auto* holder = new std::vector<std::uint8_t>(std::move(asset.body));
    const handles::GlibBytes bytes(g_bytes_new_with_free_func(
        holder->data(), holder->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
        holder));
    auto stream = handles::GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));

    auto response
        = handles::GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    const std::string content_type(asset.content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    // Set explicitly as well: fetch() sees no content type otherwise.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_asset_scheme(GtkBackend& app, WebKitWebContext* context)
{
    webkit_web_context_register_uri_scheme(
        context, app_scheme,
        [](WebKitURISchemeRequest* request, gpointer data) {
            const auto& state = *static_cast<GtkBackend*>(data);
            const char* address = webkit_uri_scheme_request_get_uri(request);
            auto asset
                = state.context.assets ? assets::serve_asset(*state.context.assets, address, app_origin) : std::nullopt;
            if (!asset) {
                const handles::GlibError error(
                    g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", address));
                webkit_uri_scheme_request_finish_error(request, error.get());
                return;
            }
            answer(request, std::move(*asset));
        },
        &app, nullptr);
}

} // namespace till::framework::gtk
