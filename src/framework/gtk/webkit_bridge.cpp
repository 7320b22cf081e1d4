#include <string>

#include <jsc/jsc.h>

#include "framework/bridge/route_call.hpp"
#include "framework/calls/json_text.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "handles/glib_handles.hpp"
#include "handles/unique_handle.hpp"

namespace till::framework::gtk {

namespace {

// The handler lives in its own script world, out of reach of page script; a
// main-world relay defines window.__HOST__.invoke and talks to it through DOM events
// carrying JSON texts (worlds share the DOM, not their objects). Both scripts go only
// into top frames of the application's own pages, so no iframe and no outside page
// can reach the host.
constexpr const char* handler_name = "host";

constexpr const char* page_relay = R"JS((() => {
  if (window.__HOST__) return;
  const pending = new Map();
  let next = 1;
  const callbacks = new Map();
  let nextCallback = 1;
  document.addEventListener('orvane-host-event', (event) => {
    const { callback, payload } = JSON.parse(event.detail);
    const handler = callbacks.get(callback);
    if (handler) handler(payload);
  });
  // "<id> <1: the answer's JSON text | 0: the error text>"
  document.addEventListener('orvane-host-reply', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const space = text.indexOf(' ');
    const id = Number(text.slice(0, space));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const ok = text[space + 1] === '1';
    const value = text.slice(space + 2);
    if (ok) call.resolve(JSON.parse(value)); else call.reject(value);
  });
  Object.defineProperty(window, '__HOST__', {
    value: Object.freeze({
      registerCallback(handler) {
        const id = nextCallback++;
        callbacks.set(id, handler);
        return id;
      },
      unregisterCallback(id) {
        callbacks.delete(id);
      },
      invoke(cmd, args = {}) {
        return new Promise((resolve, reject) => {
          const id = next++;
          pending.set(id, { resolve, reject });
          document.dispatchEvent(new CustomEvent('orvane-host-call', { detail: JSON.stringify({ id, cmd, args }) }));
        });
      },
    }),
  });
})();)JS";

// The call's text goes to the host as the page wrote it, and the answer's JSON text
// back as the host wrote it: each is parsed once, where it is used. The call carries
// its id inside its JSON text, first, where it is read without copying the text: a
// text glued together here would be copied whole before it is posted.
constexpr const char* world_relay = R"JS((() => {
  const answer = (id, ok, text) =>
    document.dispatchEvent(new CustomEvent('orvane-host-reply', { detail: `${id} ${ok ? 1 : 0}${text}` }));
  const leading_id = /^\{"id":(\d{1,15}),/;
  // The JSON text of {id, cmd, args}
  document.addEventListener('orvane-host-call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const found = leading_id.exec(text);
    if (!found) return;
    const id = found[1];
    window.webkit.messageHandlers.host.postMessage(text)
      .then((value) => answer(id, true, value), (error) => answer(id, false, error.message));
  });
})();)JS";

const char* const app_pages[] = {"orvane://*/*", nullptr};

void add_top_frame_script(WebKitUserContentManager* manager, const char* source, const char* world)
{
    const handles::UniqueHandle<WebKitUserScript*, &webkit_user_script_unref> script(world
            ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, app_pages, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

using ScriptReply = handles::UniqueHandle<WebKitScriptMessageReply*, &webkit_script_message_reply_unref>;

struct ReplyHandle {
    ScriptReply reply;
    handles::GObjectPtr<JSCContext> context;
};

gboolean on_message(
    WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto& app = *static_cast<GtkBackend*>(data);
    WindowEntry* window = nullptr;
    for (auto& [label, entry] : app.windows)
        if (entry->content.get() == manager)
            window = entry.get();

    auto handle = std::make_shared<ReplyHandle>(ScriptReply(webkit_script_message_reply_ref(reply)),
        handles::GObjectPtr<JSCContext>::ref(jsc_value_get_context(message)));
    Reply answer([handle](bool ok, nlohmann::json value) {
        if (ok) {
            const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            auto js = handles::GObjectPtr<JSCValue>::adopt(jsc_value_new_string(handle->context.get(), text.c_str()));
            webkit_script_message_reply_return_value(handle->reply.get(), js.get());
            // A ticket's PDF comes as an array of 40 000 numbers: nlohmann's own release
            // of it holds the main thread three times as long (0.45 ms against 0.15).
            free_json(value);
        } else {
            const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            webkit_script_message_reply_return_error_message(handle->reply.get(), text.c_str());
        }
    });

    if (!window || !jsc_value_is_string(message)) {
        answer.reject("the call did not come from a window of this application");
        return TRUE;
    }
    const handles::GlibString text(jsc_value_to_string(message));
    const char* page = webkit_web_view_get_uri(window->view);
    BridgeCall call{.text = text.get(), .window_label = window->label, .page_address = page ? page : ""};
    route_call(AppHandle(app.core.shared_from_this()), std::move(call), std::move(answer));
    return TRUE;
}

} // namespace

handles::GObjectPtr<WebKitUserContentManager> create_bridge(GtkBackend& app)
{
    auto owned = handles::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    WebKitUserContentManager* manager = owned.get();
    add_top_frame_script(manager, page_relay, nullptr);
    add_top_frame_script(manager, world_relay, bridge_world);
    for (const auto& source : app.core.page_scripts)
        add_top_frame_script(manager, source.c_str(), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name, bridge_world);
    g_signal_connect(manager, "script-message-with-reply-received::host", G_CALLBACK(on_message), &app);
    return owned;
}

} // namespace till::framework::gtk
