/*
 * Parses a page's call and rejects malformed ones, then either checks a "plugin:" command against
 * the permissions and hands it to that plugin, or hands a host command from a local page to the
 * command handler.
 */
#include "framework/bridge/route_call.hpp"

#include <string>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_request.hpp"
#include "framework/calls/command_table.hpp"
#include "framework/calls/json_text.hpp"

namespace till::framework {

void route_call(AppHandle app, BridgeCall call, Reply reply)
{
    nlohmann::json message;
    try {
        message = read_json_text(call.text);
    } catch (const JsonTooDeep&) {
        reply.reject("a call may nest arrays and objects at most " + std::to_string(max_json_depth) + " deep");
        return;
    }
    // contains() is checked first, so the reads of "cmd" below find the key instead of adding one.
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        reply.reject("a call needs a command name");
        return;
    }
    // The arguments are moved, not copied: they may carry a long array of bytes.
    auto args = message.contains("args") && !message["args"].is_null() ? std::move(message["args"])
                                                                       : nlohmann::json::object();
    // From here the reply lives in the request, so every refusal below goes through request.reply.
    CommandRequest request{.name = message["cmd"].get<std::string>(),
        .args = std::move(args),
        .window_label = call.window_label,
        .reply = std::move(reply)};
    const Caller caller{.window_label = call.window_label, .local_page = is_local_page(call.page_address)};

    if (request.name.starts_with("plugin:")) {
        // The permission check comes first, so a refused call gets its refusal text even when the
        // plugin is not registered.
        auto checked = check_call(app.context().permissions, request.name, caller);
        if (auto* refusal = std::get_if<std::string>(&checked)) {
            request.reply.reject(*refusal);
            return;
        }
        const auto& allowed = std::get<CallAllowed>(checked);
        // "plugin:store|get" gives plugin name "store" and command "get"; with no "|" the whole
        // identifier is named in the not-found refusal.
        const std::string_view identifier = std::string_view(request.name).substr(std::string_view("plugin:").size());
        const auto bar = identifier.find('|');
        Plugin* plugin = bar == std::string_view::npos ? nullptr : app.plugin(identifier.substr(0, bar));
        if (!plugin) {
            request.reply.reject("plugin " + std::string(identifier.substr(0, bar)) + " not found");
            return;
        }
        PluginCall plugin_call{
            .command = std::string(identifier.substr(bar + 1)), .request = std::move(request), .scope = allowed.scope};
        plugin->handle(std::move(plugin_call));
        return;
    }

    if (!caller.local_page) {
        request.reply.reject("Command " + request.name + " not allowed for pages outside the application");
        return;
    }
    // A false return means the handler did not take the request, so it is rejected here.
    if (!app.handle_command(request))
        request.reply.reject(command_not_found(request.name));
    // What a command answered inline leaves here; the others took it along.
    free_json(request.args);
}

} // namespace till::framework
