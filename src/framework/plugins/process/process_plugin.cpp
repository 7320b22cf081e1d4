/*
 * A process plugin that keeps the `AppHandle` it receives in `initialize` and dispatches `exit`
 * and `restart` through a table of member functions. Both commands dereference `app_`, so
 * `initialize` must run before any call.
 */
#include "framework/plugins/process/process_plugin.hpp"

#include <functional>

#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"

namespace till::framework::plugins::process {

namespace {

class ProcessPlugin final : public Plugin {
public:
    std::string_view name() const override { return "process"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        using Command = void (ProcessPlugin::*)(PluginCall&);
        static constexpr auto commands = command_table<Command>({
            {"exit", &ProcessPlugin::exit},
            {"restart", &ProcessPlugin::restart},
        });
        if (const auto* command = commands.find(call.command))
            std::invoke(*command, this, call);
        else
            call.request.reply.reject(command_not_found(call.command));
    }

private:
    void exit(PluginCall& call)
    {
        const ArgumentReader args(call.request.args, command_argument_texts(call.command));
        // Without a code the exit is a success; null is a code, and not an integer.
        const auto code = args.value("code") ? args.integer("code", "an integer") : Argument<std::int64_t>{0, {}};
        if (!code)
            return call.request.reply.reject(code.error);
        // The reply is resolved before `exit` is asked for, so the caller is answered while the
        // app is still running.
        call.request.reply.resolve(nullptr);
        app_->exit(static_cast<int>(*code));
    }

    void restart(PluginCall& call)
    {
        try {
            // A restart failure reaches the caller as the exception's message. On success, the
            // reply is resolved only after `restart` has returned.
            app_->restart();
        } catch (const std::exception& error) {
            return call.request.reply.reject(error.what());
        }
        call.request.reply.resolve(nullptr);
    }

    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

} // namespace till::framework::plugins::process
