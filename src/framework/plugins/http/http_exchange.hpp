#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/plugins/http/cancellation.hpp"
#include "framework/plugins/http/connection_pool.hpp"
#include "framework/plugins/http/fetch_request.hpp"
#include "framework/plugins/http/parsed_url.hpp"

namespace till::framework::plugins::http {

// One request and its answer on the wire, without following redirects.
struct ExchangeRequest {
    std::string method;
    ParsedUrl url;
    HeaderList headers;
    std::optional<std::vector<std::uint8_t>> body;
    std::optional<std::chrono::milliseconds> connect_timeout;
};

struct ExchangeResponse {
    long status = 0;
    std::string status_text;
    HeaderList headers;             // as received, in order
    std::vector<std::uint8_t> body; // exactly as received: nothing is decoded
};

// Blocks until the answer is complete, on a connection of `connections` where one to
// the same host is open. Throws HttpError when the exchange fails or is cancelled
// ("request cancelled").
ExchangeResponse perform_exchange(ExchangeRequest request, Cancellation& cancellation, ConnectionPool& connections);

} // namespace till::framework::plugins::http
