#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "framework/plugins/http/http_client.hpp"
#include "framework/plugins/http/url_scope.hpp"

namespace till::framework::plugins::http {

// Runs one page-script command of the HTTP plugin (`fetch`, `fetch_send`,
// `fetch_read_body`, `fetch_cancel`, `fetch_cancel_body`) with its JSON arguments,
// under the scope of the caller's grant, and returns its JSON answer. Throws
// HttpError with the text page script receives. `fetch_send` blocks: call it off
// the main thread.
nlohmann::json run_http_command(
    HttpClient& client, const UrlScope& scope, std::string_view command, const nlohmann::json& args);

} // namespace till::framework::plugins::http
