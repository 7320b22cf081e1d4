/*
 * Answers page script's application queries under the plugin name "app": the version text and
 * identifier from the configuration, the package name, a fixed framework version and a null bundle
 * type. handle reads app_ without checking that it is set, so initialize must run first; any other
 * command name is rejected with a message naming it.
 */
#include "framework/plugin.hpp"

namespace till::framework::core {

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
        else
            reply.reject("command " + call.command + " is not available in this framework");
    }

private:
    // Empty until initialize stores the handle.
    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_app_info_plugin() { return std::make_unique<AppInfoPlugin>(); }

} // namespace till::framework::core
