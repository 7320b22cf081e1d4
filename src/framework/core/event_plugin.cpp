/*
 * Implements the "event" commands listen, unlisten, emit and emit_to by forwarding them to the
 * application handle. Every command, unlisten included, first needs a non-empty string "event"
 * argument, and every argument refusal is worded by invalid_argument. The handle stored by
 * initialize must be set before handle runs.
 */
#include "framework/core/plugin_args.hpp"
#include "framework/plugin.hpp"

namespace till::framework::core {

namespace {

// Events between pages, and the framework's own events (a window destroyed).
class EventPlugin final : public Plugin {
public:
    std::string_view name() const override { return "event"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        auto& request = call.request;
        const auto& args = request.args;
        const auto event = string_arg(args, "event");
        if (!event || event->empty())
            return request.reply.reject(invalid_argument(call.command, "event", "a non-empty event name"));

        if (call.command == "listen") {
            const auto handler = integer_arg(args, "handler");
            if (!handler)
                return request.reply.reject(invalid_argument(call.command, "handler", "a callback id"));
            std::optional<std::string> target;
            // A target is read only when it is an object; its "label" then names the target, while
            // any other target shape leaves it unset.
            if (const auto t = args.find("target"); t != args.end() && t->is_object())
                target = string_arg(*t, "label");
            return request.reply.resolve(app_->listen(*event, request.window_label, target, static_cast<int>(*handler)));
        }
        if (call.command == "unlisten") {
            const auto id = integer_arg(args, "eventId");
            if (!id)
                return request.reply.reject(invalid_argument(call.command, "eventId", "a listener id"));
            app_->unlisten(static_cast<int>(*id));
            return request.reply.resolve(nullptr);
        }
        // A missing payload is sent as JSON null; both emit commands share it.
        const nlohmann::json payload = args.contains("payload") ? args["payload"] : nlohmann::json(nullptr);
        if (call.command == "emit") {
            app_->emit(*event, payload);
            return request.reply.resolve(nullptr);
        }
        if (call.command == "emit_to") {
            const auto t = args.find("target");
            // emit_to accepts the target either as a bare label string or as an object with a
            // "label" field; anything else, or no target, refuses the call.
            const auto label = t != args.end() ? (t->is_string() ? std::optional(t->get<std::string>()) : string_arg(*t, "label")) : std::nullopt;
            if (!label)
                return request.reply.reject(invalid_argument(call.command, "target", "a window label"));
            app_->emit(*event, payload, label);
            return request.reply.resolve(nullptr);
        }
        // Reached only by names matching none of the four commands, and only after the event check
        // has passed.
        request.reply.reject("command " + call.command + " not found");
    }

private:
    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_event_plugin() { return std::make_unique<EventPlugin>(); }

} // namespace till::framework::core
