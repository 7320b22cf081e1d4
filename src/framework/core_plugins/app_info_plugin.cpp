/*
 * Answers page script's application queries for the "app" plugin and lets pages listen to
 * application events. handle looks the command up in a static table of member pointers and invokes
 * the match on this object, rejecting unknown names. Every command but framework_version and
 * bundle_type reads the handle set by initialize, so initialize must come first; the listener
 * commands pass straight through to the application's listen and unlisten.
 */
#include <functional>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"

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
        using Command = void (AppInfoPlugin::*)(PluginCall&);
        // The table is built once at compile time; a new command needs both a row here and a
        // member with the Command signature.
        static constexpr auto commands = command_table<Command>({
            {"version", &AppInfoPlugin::version},
            {"name", &AppInfoPlugin::package_name},
            {"identifier", &AppInfoPlugin::identifier},
            {"framework_version", &AppInfoPlugin::version_of_framework},
            {"bundle_type", &AppInfoPlugin::bundle_type},
            {"register_listener", &AppInfoPlugin::register_listener},
            {"remove_listener", &AppInfoPlugin::remove_listener},
        });
        if (const auto* command = commands.find(call.command))
            std::invoke(*command, this, call);
        else
            call.request.reply.reject(command_not_found(call.command));
    }

private:
    void version(PluginCall& call) { call.request.reply.resolve(app_->context().config.version.text()); }
    void package_name(PluginCall& call) { call.request.reply.resolve(app_->context().package.name); }
    void identifier(PluginCall& call) { call.request.reply.resolve(app_->context().config.identifier); }
    void version_of_framework(PluginCall& call) { call.request.reply.resolve(framework_version); }
    // Not installed from a bundle the framework knows.
    void bundle_type(PluginCall& call) { call.request.reply.resolve(nullptr); }

    // Application events share the event plugin's listeners under their own prefix.
    void register_listener(PluginCall& call)
    {
        // Both arguments are read before either is checked, and when both are missing the refusal
        // names the event.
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
        // The argument is named "id" here, unlike the event plugin's "eventId"; the id reaches the
        // same unlisten.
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
