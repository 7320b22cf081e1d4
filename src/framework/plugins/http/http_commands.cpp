#include "framework/plugins/http/http_commands.hpp"

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/calls/command_arguments.hpp"
#include "framework/plugins/http/fetch_request.hpp"
#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {
namespace {

framework::ArgumentReader reader(const nlohmann::json& args)
{
    return framework::ArgumentReader(args, framework::named_argument_texts("the argument "));
}

// An absent id is not an id either.
ResourceId rid_of(const nlohmann::json& args)
{
    const auto arguments = reader(args);
    const auto rid = arguments.integer("rid", "a resource id", 0, std::numeric_limits<ResourceId>::max());
    if (!rid) {
        throw HttpError(arguments.refusal("rid", "a resource id"));
    }
    return static_cast<ResourceId>(*rid);
}

nlohmann::json headers_json(const HeaderList& headers)
{
    auto list = nlohmann::json::array();
    for (const auto& [name, value] : headers) {
        list.push_back({name, value});
    }
    return list;
}

nlohmann::json response_json(FetchResponse response)
{
    return {
        {"status", response.status},
        {"statusText", std::move(response.status_text)},
        {"url", std::move(response.url)},
        {"headers", headers_json(response.headers)},
        {"rid", response.body},
    };
}

nlohmann::json run_immediate(HttpClient& client, const UrlScope& scope, std::string_view command,
    const nlohmann::json& args, const std::string& owner)
{
    if (command == "fetch") {
        const auto config = framework::value_or_throw<HttpError>(reader(args).value("clientConfig"));
        return client.fetch(read_fetch_request(config), scope, owner);
    }
    if (command == "fetch_read_body") {
        return client.read_body(rid_of(args));
    }
    if (command == "fetch_cancel") {
        client.cancel(rid_of(args));
        return nullptr;
    }
    if (command == "fetch_cancel_body") {
        client.cancel_body(rid_of(args));
        return nullptr;
    }
    throw HttpError("unknown HTTP command: " + std::string(command));
}

} // namespace

void run_http_command(HttpClient& client, const UrlScope& scope, std::string_view command, const nlohmann::json& args,
    const std::string& owner, std::function<void(CommandOutcome)> answer)
{
    try {
        if (command == "fetch_send") {
            client.send(rid_of(args), [answer](SendOutcome outcome) {
                if (auto* response = std::get_if<FetchResponse>(&outcome)) {
                    answer(response_json(std::move(*response)));
                } else {
                    answer(std::get<HttpError>(std::move(outcome)));
                }
            });
            return;
        }
        answer(run_immediate(client, scope, command, args, owner));
    } catch (const HttpError& failure) {
        answer(failure);
    }
}

} // namespace till::framework::plugins::http
