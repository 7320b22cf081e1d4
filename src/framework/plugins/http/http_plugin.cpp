#include "framework/plugins/http/http_plugin.hpp"

#include "framework/plugins/http/http_client.hpp"
#include "framework/plugins/http/http_commands.hpp"
#include "framework/plugins/http/url_scope.hpp"
#include "framework/runtime/work_in_hand.hpp"

namespace till::framework::plugins::http {

namespace {

// Every command answers from the main thread at once but `fetch_send`, which the
// client's I/O thread answers when the exchange ends: no exchange holds a worker.
class HttpPlugin final : public Plugin {
public:
    std::string_view name() const override { return "http"; }

    void handle(PluginCall call) override
    {
        auto reply = std::make_shared<Reply>(std::move(call.request.reply));
        if (!call.scope) {
            reply->reject("the command " + call.command + " has no URL scope");
            return;
        }
        // An update lets an exchange in hand end before the till does: the back office
        // may be making a sale that the page has yet to show and print. Every call
        // counts until its answer, which for `fetch_send` is the exchange's end.
        auto in_hand = std::make_shared<const WorkInHand::Hold>(WorkInHand::hold());
        nlohmann::json allow(call.scope->allow), deny(call.scope->deny);
        run_http_command(client_, UrlScope::from_entries(allow, deny), call.command, call.request.args,
            call.request.window_label, [reply, in_hand](CommandOutcome outcome) {
                if (auto* value = std::get_if<nlohmann::json>(&outcome)) {
                    reply->resolve(std::move(*value));
                } else {
                    reply->reject(std::get<HttpError>(outcome).what());
                }
            });
    }

    void page_gone(std::string_view label) override { client_.drop_owner(label); }

private:
    HttpClient client_;
};

} // namespace

std::unique_ptr<Plugin> make_http_plugin() { return std::make_unique<HttpPlugin>(); }

} // namespace till::framework::plugins::http
