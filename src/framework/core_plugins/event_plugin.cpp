#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"

namespace till::framework::core_plugins {

namespace {

// The label of an event target {kind, label}.
std::optional<std::string> window_label(const nlohmann::json& target)
{
    return ArgumentReader(target, command_argument_texts("")).text("label", "a window label").value;
}

// Events between pages, and the framework's own events (a window destroyed).
class EventPlugin final : public Plugin {
public:
    std::string_view name() const override { return "event"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        auto& request = call.request;
        const auto& args = request.args;
        const ArgumentReader arguments(args, command_argument_texts(call.command));
        const auto event = arguments.text("event", "a non-empty event name");
        if (!event || event->empty())
            return request.reply.reject(arguments.refusal("event", "a non-empty event name"));

        if (call.command == "listen") {
            const auto handler = arguments.integer("handler", "a callback id");
            if (!handler)
                return request.reply.reject(handler.error);
            std::optional<std::string> target;
            if (const auto t = args.find("target"); t != args.end() && t->is_object())
                target = window_label(*t);
            return request.reply.resolve(
                app_->listen(*event, request.window_label, target, static_cast<int>(*handler)));
        }
        if (call.command == "unlisten") {
            const auto id = arguments.integer("eventId", "a listener id");
            if (!id)
                return request.reply.reject(id.error);
            app_->unlisten(static_cast<int>(*id));
            return request.reply.resolve(nullptr);
        }
        const nlohmann::json payload = args.contains("payload") ? args["payload"] : nlohmann::json(nullptr);
        if (call.command == "emit") {
            app_->emit(*event, payload);
            return request.reply.resolve(nullptr);
        }
        if (call.command == "emit_to") {
            const auto t = args.find("target");
            const auto label = t != args.end()
                ? (t->is_string() ? std::optional(t->get<std::string>()) : window_label(*t))
                : std::nullopt;
            if (!label)
                return request.reply.reject(arguments.refusal("target", "a window label"));
            app_->emit(*event, payload, label);
            return request.reply.resolve(nullptr);
        }
        request.reply.reject("command " + call.command + " not found");
    }

private:
    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_event_plugin() { return std::make_unique<EventPlugin>(); }

} // namespace till::framework::core_plugins
