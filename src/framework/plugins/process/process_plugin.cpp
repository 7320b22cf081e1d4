#include "framework/plugins/process/process_plugin.hpp"

#include "framework/calls/command_arguments.hpp"

namespace till::framework::plugins::process {

namespace {

class ProcessPlugin final : public Plugin {
public:
    std::string_view name() const override { return "process"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        auto& reply = call.request.reply;
        if (call.command == "exit") {
            const ArgumentReader args(call.request.args, command_argument_texts(call.command));
            // Without a code the exit is a success; null is a code, and not an integer.
            const auto code = args.value("code") ? args.integer("code", "an integer") : Argument<std::int64_t>{0, {}};
            if (!code) {
                reply.reject(code.error);
                return;
            }
            reply.resolve(nullptr);
            app_->exit(static_cast<int>(*code));
        } else if (call.command == "restart") {
            try {
                app_->restart();
            } catch (const std::exception& error) {
                reply.reject(error.what());
                return;
            }
            reply.resolve(nullptr);
        } else {
            reply.reject("command " + call.command + " not found");
        }
    }

private:
    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

} // namespace till::framework::plugins::process
