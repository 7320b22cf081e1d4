/*
 * Implements the "event" commands listen, unlisten, emit and emit_to over the application handle.
 * handle first finds the command in a static table, so unknown names are rejected before any
 * argument is read; it then requires a non-empty "event" string for every command and passes the
 * reader and the event name to the matched member. Each member reads its own further arguments and
 * resolves with null, or with what listen returns.
 */
#include <functional>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"

namespace till::framework::core_plugins {

namespace {

// The label of an event target {kind, label}.
std::optional<std::string> window_label(const nlohmann::json& target)
{
    // The reader is used only to read the label string; its refusal text is dropped, so an absent
    // or non-string label gives nullopt.
    return ArgumentReader(target, command_argument_texts("")).text("label", "a window label").value;
}

// Events between pages, and the framework's own events (a window destroyed).
class EventPlugin final : public Plugin {
public:
    std::string_view name() const override { return "event"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        using Command = void (EventPlugin::*)(PluginCall&, const ArgumentReader&, const std::string& event);
        static constexpr auto commands = command_table<Command>({
            {"listen", &EventPlugin::listen},
            {"unlisten", &EventPlugin::unlisten},
            {"emit", &EventPlugin::emit},
            {"emit_to", &EventPlugin::emit_to},
        });
        const auto* command = commands.find(call.command);
        if (!command)
            return call.request.reply.reject(command_not_found(call.command));
        const ArgumentReader arguments(call.request.args, command_argument_texts(call.command));
        // Emptiness is tested apart from the reader's check and refused with the same wording, so
        // "" fails like a missing name.
        const auto event = arguments.text("event", "a non-empty event name");
        if (!event || event->empty())
            return call.request.reply.reject(arguments.refusal("event", "a non-empty event name"));
        std::invoke(*command, this, call, arguments, *event);
    }

private:
    void listen(PluginCall& call, const ArgumentReader& arguments, const std::string& event)
    {
        auto& request = call.request;
        const auto handler = arguments.integer("handler", "a callback id");
        if (!handler)
            return request.reply.reject(handler.error);
        std::optional<std::string> target;
        // Only an object target sets the listener's target label; a string or other value is
        // ignored here, unlike in emit_to.
        if (const auto t = request.args.find("target"); t != request.args.end() && t->is_object())
            target = window_label(*t);
        request.reply.resolve(app_->listen(event, request.window_label, target, static_cast<int>(*handler)));
    }

    void unlisten(PluginCall& call, const ArgumentReader& arguments, const std::string&)
    {
        const auto id = arguments.integer("eventId", "a listener id");
        if (!id)
            return call.request.reply.reject(id.error);
        app_->unlisten(static_cast<int>(*id));
        call.request.reply.resolve(nullptr);
    }

    void emit(PluginCall& call, const ArgumentReader&, const std::string& event)
    {
        app_->emit(event, payload(call.request.args));
        call.request.reply.resolve(nullptr);
    }

    void emit_to(PluginCall& call, const ArgumentReader& arguments, const std::string& event)
    {
        const auto& args = call.request.args;
        const auto t = args.find("target");
        // The target may be a bare label string or an object with "label": both "main" and
        // {"label": "main"} give "main".
        const auto label = t != args.end() ? (t->is_string() ? std::optional(t->get<std::string>()) : window_label(*t))
                                           : std::nullopt;
        if (!label)
            return call.request.reply.reject(arguments.refusal("target", "a window label"));
        app_->emit(event, payload(args), label);
        call.request.reply.resolve(nullptr);
    }

    static nlohmann::json payload(const nlohmann::json& args)
    {
        // A missing payload becomes JSON null; operator[] on the const object is reached only once
        // contains has found the key.
        return args.contains("payload") ? args["payload"] : nlohmann::json(nullptr);
    }

    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_event_plugin() { return std::make_unique<EventPlugin>(); }

} // namespace till::framework::core_plugins
