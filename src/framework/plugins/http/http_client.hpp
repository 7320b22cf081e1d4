#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/plugins/http/exchange_limits.hpp"
#include "framework/plugins/http/fetch_request.hpp"
#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/transfer_loop.hpp"
#include "framework/plugins/http/url_scope.hpp"

namespace till::framework::plugins::http {

using ResourceId = std::uint32_t;

struct FetchResponse {
    long status = 0;
    std::string status_text;
    std::string url; // the address that gave this answer, after redirects
    HeaderList headers;
    ResourceId body = 0; // read with read_body
};

using SendOutcome = std::variant<FetchResponse, HttpError>;

// The HTTP client that page script drives: a request is started (checked against
// the caller's scope), sent, and its body read, each step naming a resource id.
// Requests and bodies belong to the page that made them (its window's label) and
// go with it. Every member is safe to call from any thread and returns at once.
class HttpClient {
public:
    explicit HttpClient(ExchangeLimits limits = {});
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // Checks the address against the scope; nothing is sent until send. Throws
    // HttpError "url not allowed on the configured scope: " and the address.
    ResourceId fetch(FetchRequest request, const UrlScope& scope, std::string owner);

    // Starts the request, following redirects that stay inside the scope it was
    // started with; `done` gets the answer, or the failure when it fails, is
    // cancelled, passes a bound of the exchange limits or is redirected out of the
    // scope. It runs once, on the client's I/O thread, or here when the request
    // cannot start. The request's id is spent either way; an id that names no
    // request waiting to be sent throws HttpError.
    void send(ResourceId request, std::function<void(SendOutcome)> done);

    // The whole body, once; a second read is an error.
    std::vector<std::uint8_t> read_body(ResourceId body);

    // Cancels a request not yet answered: its send fails with "request cancelled".
    void cancel(ResourceId request);
    void cancel_body(ResourceId body);

    // The page of `owner` is gone: its requests are cancelled and its unread bodies
    // dropped.
    void drop_owner(std::string_view owner);

    // Exchanges on the wire or about to be.
    std::size_t running() const { return transfers_.running(); }

private:
    struct PendingRequest;
    struct Body {
        std::vector<std::uint8_t> bytes;
        std::string owner;
    };

    std::shared_ptr<PendingRequest> pending(ResourceId request) const;
    void send_hop(ResourceId request, std::shared_ptr<PendingRequest> state, ExchangeRequest hop, int redirects,
        std::function<void(SendOutcome)> done);
    void arrived(ResourceId request, const std::shared_ptr<PendingRequest>& state, ExchangeRequest hop,
        ExchangeResponse response, int redirects, std::function<void(SendOutcome)>& done);
    void forget(ResourceId request);

    mutable std::mutex mutex_;
    ResourceId last_id_ = 0;
    std::map<ResourceId, std::shared_ptr<PendingRequest>> requests_;
    std::map<ResourceId, Body> bodies_;
    TransferLoop transfers_; // last: its thread ends before the maps go
};

} // namespace till::framework::plugins::http
