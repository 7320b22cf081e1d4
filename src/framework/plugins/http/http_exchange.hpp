#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <curl/curl.h>

#include "framework/plugins/http/exchange_limits.hpp"
#include "framework/plugins/http/fetch_request.hpp"
#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/parsed_url.hpp"
#include "handles/curl_handles.hpp"

namespace till::framework::plugins::http {

// One request and its answer on the wire, without following redirects.
struct ExchangeRequest {
    std::string method;
    ParsedUrl url;
    HeaderList headers;
    std::optional<std::vector<std::uint8_t>> body;
    std::optional<std::chrono::milliseconds> connect_timeout; // the page's own, bounded by the limits
};

struct ExchangeResponse {
    long status = 0;
    std::string status_text;
    HeaderList headers;             // as received, in order
    std::vector<std::uint8_t> body; // exactly as received: nothing is decoded
};

using ExchangeOutcome = std::variant<ExchangeResponse, HttpError>;

// The libcurl transfer of one exchange, set up with its request and the limits,
// for a multi handle to run; it collects the answer as it comes. Not thread-safe:
// it lives on the thread that runs the transfers.
class Exchange {
public:
    // Throws HttpError when libcurl cannot be set up for it.
    Exchange(ExchangeRequest request, const ExchangeLimits& limits);
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange();

    CURL* handle() const { return easy_.get(); }
    const ExchangeRequest& request() const { return request_; }

    // What the exchange came to once libcurl ended its transfer with `result`; the
    // answer is moved out.
    ExchangeOutcome finish(CURLcode result);

private:
    void header_line(std::string_view line);
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
    // The connection is up (new, or kept from an earlier exchange) and the request goes.
    static int on_request_ready(void* user, char*, char*, int, int);
    static int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);
    std::string failure_reason(CURLcode result) const;

    ExchangeRequest request_;
    ExchangeLimits limits_;
    std::chrono::milliseconds connect_timeout_;
    handles::CurlEasy easy_;
    handles::CurlList header_lines_;
    ExchangeResponse response_;
    std::array<char, CURL_ERROR_SIZE> detail_{};
    // The stall watch: when a byte last went either way.
    curl_off_t bytes_moved_ = 0;
    std::chrono::steady_clock::time_point last_byte_;
    bool connected_ = false;
    bool stalled_ = false;
    bool too_large_ = false;
};

} // namespace till::framework::plugins::http
