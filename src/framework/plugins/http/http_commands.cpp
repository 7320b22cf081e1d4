#include "framework/plugins/http/http_commands.hpp"

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/plugins/http/fetch_request.hpp"
#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {
namespace {

ResourceId rid_of(const nlohmann::json& args) {
    const auto found = args.is_object() ? args.find("rid") : args.end();
    if (!args.is_object() || found == args.end() || !found->is_number_integer() || found->get<std::int64_t>() < 0 ||
        found->get<std::int64_t>() > std::numeric_limits<ResourceId>::max()) {
        throw HttpError("the argument rid must be a resource id");
    }
    return found->get<ResourceId>();
}

nlohmann::json headers_json(const HeaderList& headers) {
    auto list = nlohmann::json::array();
    for (const auto& [name, value] : headers) {
        list.push_back({name, value});
    }
    return list;
}

} // namespace

nlohmann::json run_http_command(HttpClient& client, const UrlScope& scope, std::string_view command,
                                const nlohmann::json& args) {
    if (command == "fetch") {
        const auto config = args.is_object() ? args.find("clientConfig") : args.end();
        if (!args.is_object() || config == args.end()) {
            throw HttpError("the argument clientConfig is missing");
        }
        return client.fetch(read_fetch_request(*config), scope);
    }
    if (command == "fetch_send") {
        const auto response = client.send(rid_of(args));
        return {
            {"status", response.status},
            {"statusText", response.status_text},
            {"url", response.url},
            {"headers", headers_json(response.headers)},
            {"rid", response.body},
        };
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

} // namespace till::framework::plugins::http
