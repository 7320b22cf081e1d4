#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/plugins/http/connection_pool.hpp"
#include "framework/plugins/http/fetch_request.hpp"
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

// The HTTP client that page script drives: a request is started (checked against
// the caller's scope), sent, and its body read, each step naming a resource id.
// Every member is safe to call from any thread; send blocks for the whole exchange.
class HttpClient {
public:
    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // Checks the address against the scope; nothing is sent until send. Throws
    // HttpError "url not allowed on the configured scope: " and the address.
    ResourceId fetch(FetchRequest request, const UrlScope& scope);

    // Performs the request, following redirects that stay inside the scope it was
    // started with. Throws HttpError when it fails, is cancelled or is redirected
    // out of the scope. The request's id is spent either way.
    FetchResponse send(ResourceId request);

    // The whole body, once; a second read is an error.
    std::vector<std::uint8_t> read_body(ResourceId body);

    // Cancels a request not yet answered: its send fails with "request cancelled".
    void cancel(ResourceId request);
    void cancel_body(ResourceId body);

private:
    struct PendingRequest;

    std::shared_ptr<PendingRequest> pending(ResourceId request) const;

    mutable std::mutex mutex_;
    ResourceId last_id_ = 0;
    std::map<ResourceId, std::shared_ptr<PendingRequest>> requests_;
    std::map<ResourceId, std::vector<std::uint8_t>> bodies_;
    ConnectionPool connections_;
};

} // namespace till::framework::plugins::http
