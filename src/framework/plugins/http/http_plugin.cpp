#include "framework/plugins/http/http_plugin.hpp"

#include "framework/blocking_answer.hpp"
#include "framework/plugins/http/http_client.hpp"
#include "framework/plugins/http/http_commands.hpp"
#include "framework/plugins/http/url_scope.hpp"

namespace till::framework::plugins::http {

namespace {

class HttpPlugin final : public Plugin {
public:
    std::string_view name() const override { return "http"; }

    void handle(PluginCall call) override
    {
        if (!call.scope) {
            call.request.reply.reject("the command " + call.command + " has no URL scope");
            return;
        }
        nlohmann::json allow(call.scope->allow), deny(call.scope->deny);
        answer_on_pool(std::move(call.request.reply),
            [client = client_, command = std::move(call.command), args = std::move(call.request.args),
                allow = std::move(allow), deny = std::move(deny)] {
                return run_http_command(*client, UrlScope::from_entries(allow, deny), command, args);
            });
    }

private:
    std::shared_ptr<HttpClient> client_ = std::make_shared<HttpClient>();
};

} // namespace

std::unique_ptr<Plugin> make_http_plugin() { return std::make_unique<HttpPlugin>(); }

} // namespace till::framework::plugins::http
