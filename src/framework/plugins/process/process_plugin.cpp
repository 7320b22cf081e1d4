#include "framework/plugins/process/process_plugin.hpp"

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
            const auto& args = call.request.args;
            const auto code = args.find("code");
            if (code != args.end() && !code->is_number_integer()) {
                reply.reject("invalid args `code` for command `exit`: expected an integer");
                return;
            }
            reply.resolve(nullptr);
            app_->exit(code == args.end() ? 0 : static_cast<int>(code->get<std::int64_t>()));
        } else if (call.command == "restart") {
            reply.resolve(nullptr);
            app_->restart();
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
