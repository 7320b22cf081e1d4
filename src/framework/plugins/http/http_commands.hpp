#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "framework/plugins/http/http_client.hpp"
#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/url_scope.hpp"

namespace till::framework::plugins::http {

// A command's JSON answer, or the failure whose text page script receives.
using CommandOutcome = std::variant<nlohmann::json, HttpError>;

// Runs one page-script command of the HTTP plugin (`fetch`, `fetch_send`,
// `fetch_read_body`, `fetch_cancel`, `fetch_cancel_body`) with its JSON arguments,
// for the page of window `owner`, under the scope of the caller's grant. `answer`
// runs once: before this returns for every command but `fetch_send`, whose answer
// comes from the client's I/O thread when its exchange ends.
void run_http_command(HttpClient& client, const UrlScope& scope, std::string_view command, const nlohmann::json& args,
    const std::string& owner, std::function<void(CommandOutcome)> answer);

} // namespace till::framework::plugins::http
