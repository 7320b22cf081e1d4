#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"

namespace till::framework::core_plugins {

namespace {

constexpr std::string_view framework_version = "0.1.0";

// The application queries of page script: name, version, identifier and the like.
class AppInfoPlugin final : public Plugin {
public:
    std::string_view name() const override { return "app"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        const AppConfig& config = app_->context().config;
        auto& reply = call.request.reply;
        if (call.command == "version")
            reply.resolve(config.version.text());
        else if (call.command == "name")
            reply.resolve(app_->context().package.name);
        else if (call.command == "identifier")
            reply.resolve(config.identifier);
        else if (call.command == "framework_version")
            reply.resolve(framework_version);
        else if (call.command == "bundle_type")
            reply.resolve(nullptr); // not installed from a bundle the framework knows
        else if (call.command == "register_listener")
            register_listener(call);
        else if (call.command == "remove_listener")
            remove_listener(call);
        else
            reply.reject("command " + call.command + " is not available in this framework");
    }

private:
    // Application events share the event plugin's listeners under their own prefix.
    void register_listener(PluginCall& call)
    {
        const ArgumentReader arguments(call.request.args, command_argument_texts(call.command));
        const auto event = arguments.text("event", "an event name");
        const auto handler = arguments.integer("handler", "a callback id");
        if (!event || !handler)
            return call.request.reply.reject(!event ? event.error : handler.error);
        call.request.reply.resolve(
            app_->listen("app://" + *event, call.request.window_label, std::nullopt, static_cast<int>(*handler)));
    }

    void remove_listener(PluginCall& call)
    {
        const auto id
            = ArgumentReader(call.request.args, command_argument_texts(call.command)).integer("id", "a listener id");
        if (!id)
            return call.request.reply.reject(id.error);
        app_->unlisten(static_cast<int>(*id));
        call.request.reply.resolve(nullptr);
    }

    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_app_info_plugin() { return std::make_unique<AppInfoPlugin>(); }

} // namespace till::framework::core_plugins
