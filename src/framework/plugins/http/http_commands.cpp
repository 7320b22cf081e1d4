/*
 * Maps each HTTP command name to a handler that reads the call's JSON arguments, calls the client
 * and answers through the caller's callback. Bad arguments and client refusals are thrown as
 * HttpError, and run_http_command turns them into the answer. fetch_send answers later from the
 * send callback, with the response as JSON whose rid names its body.
 */
#include "framework/plugins/http/http_commands.hpp"

#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"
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
    // integer accepts 0 up to ResourceId's maximum, so the cast keeps the value. An absent rid
    // comes back empty and is refused like a mistyped one.
    const auto arguments = reader(args);
    const auto rid = arguments.integer("rid", "a resource id", 0, std::numeric_limits<ResourceId>::max());
    if (!rid) {
        throw HttpError(arguments.refusal("rid", "a resource id"));
    }
    return static_cast<ResourceId>(*rid);
}

// Each header becomes a [name, value] pair, in order and with duplicates kept: the shape
// read_fetch_request reads.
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

// One call as its command takes it; `answer` runs once.
struct HttpCall {
    // These are references only: an HttpCall lives for one run_http_command call, so anything kept
    // past it must be copied.
    HttpClient& client;
    const UrlScope& scope;
    const nlohmann::json& args;
    const std::string& owner;
    const std::function<void(CommandOutcome)>& answer;
};

void fetch(const HttpCall& call)
{
    const auto config = framework::value_or_throw<HttpError>(reader(call.args).value("clientConfig"));
    call.answer(call.client.fetch(read_fetch_request(config), call.scope, call.owner));
}

void fetch_send(const HttpCall& call)
{
    // answer is copied into the callback, which may run on the I/O thread after the call's
    // references are gone.
    call.client.send(rid_of(call.args), [answer = call.answer](SendOutcome outcome) {
        if (auto* response = std::get_if<FetchResponse>(&outcome)) {
            answer(response_json(std::move(*response)));
        } else {
            answer(std::get<HttpError>(std::move(outcome)));
        }
    });
}

// A vector of bytes becomes a JSON array of numbers.
void fetch_read_body(const HttpCall& call) { call.answer(call.client.read_body(rid_of(call.args))); }

void fetch_cancel(const HttpCall& call)
{
    call.client.cancel(rid_of(call.args));
    call.answer(nullptr);
}

void fetch_cancel_body(const HttpCall& call)
{
    call.client.cancel_body(rid_of(call.args));
    call.answer(nullptr);
}

} // namespace

void run_http_command(HttpClient& client, const UrlScope& scope, std::string_view command, const nlohmann::json& args,
    const std::string& owner, std::function<void(CommandOutcome)> answer)
{
    static constexpr auto commands = command_table<void (*)(const HttpCall&)>({
        {"fetch", fetch},
        {"fetch_send", fetch_send},
        {"fetch_read_body", fetch_read_body},
        {"fetch_cancel", fetch_cancel},
        {"fetch_cancel_body", fetch_cancel_body},
    });
    const auto* run = commands.find(command);
    if (!run) {
        answer(HttpError(command_not_found(command)));
        return;
    }
    // Only HttpError is caught. When send throws for an unknown or already-sent id, the answer is
    // given here and no callback runs.
    try {
        (*run)(HttpCall{client, scope, args, owner, answer});
    } catch (const HttpError& failure) {
        answer(failure);
    }
}

} // namespace till::framework::plugins::http
