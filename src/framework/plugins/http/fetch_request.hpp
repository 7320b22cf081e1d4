#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace till::framework::plugins::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to case.
bool same_header_name(std::string_view a, std::string_view b);
bool has_header(const HeaderList& headers, std::string_view name);

// What page script asks to be sent: `clientConfig` of the fetch command.
struct FetchRequest {
    std::string method;
    std::string url;
    HeaderList headers;
    std::optional<std::vector<std::uint8_t>> body;
    std::optional<std::chrono::milliseconds> connect_timeout;
};

// Reads {method, url, headers: [[name, value]], data: [bytes] | null, connectTimeout?}.
// Throws HttpError on a missing or mistyped field, a method or header name that is
// not an HTTP token, or a header value holding a line break (which would let page
// script write headers of its own choosing into the request).
FetchRequest read_fetch_request(const nlohmann::json& client_config);

} // namespace till::framework::plugins::http
