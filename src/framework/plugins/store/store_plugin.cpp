/*
 * Connects the "store" plugin to one StoreRegistry per plugin. initialize must run before handle,
 * because it builds the registry in the application's data folder with a keyring named after the
 * application identifier. Each call is then run on the pool against that registry.
 */
#include "framework/plugins/store/store_plugin.hpp"

#include "framework/calls/answer_on_pool.hpp"
#include "framework/plugins/store/secret_keyring.hpp"
#include "framework/plugins/store/store_commands.hpp"
#include "framework/plugins/store/store_location.hpp"
#include "framework/plugins/store/store_registry.hpp"

namespace till::framework::plugins::store {

namespace {

class StorePlugin final : public Plugin {
public:
    std::string_view name() const override { return "store"; }

    void initialize(AppHandle app) override
    {
        const auto& identifier = app.context().config.identifier;
        // app_data_dir throws when neither XDG_DATA_HOME nor HOME gives an absolute folder, and
        // that error propagates out of initialize.
        registry_ = std::make_shared<StoreRegistry>(app_data_dir(identifier), make_secret_service_keyring(identifier));
    }

    void handle(PluginCall call) override
    {
        // Files are read and written off the main thread; the registry serialises
        // what it must.
        answer_on_pool(std::move(call.request.reply),
            [registry = registry_, command = std::move(call.command), args = std::move(call.request.args)] {
                // The lambda holds its own shared_ptr copy of the registry, so the registry
                // outlives the plugin for as long as a queued command still needs it.
                return run_store_command(*registry, command, args);
            });
    }

private:
    std::shared_ptr<StoreRegistry> registry_;
};

} // namespace

std::unique_ptr<Plugin> make_store_plugin() { return std::make_unique<StorePlugin>(); }

} // namespace till::framework::plugins::store
