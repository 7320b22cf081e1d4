#include "framework/plugins/http/http_client.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "framework/plugins/http/cancellation.hpp"
#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/http_exchange.hpp"

namespace till::framework::plugins::http {
namespace {

constexpr int max_redirects = 10;

void remove_headers(HeaderList& headers, std::initializer_list<std::string_view> names)
{
    std::erase_if(headers, [&](const auto& header) {
        return std::ranges::any_of(names, [&](std::string_view name) { return same_header_name(header.first, name); });
    });
}

const std::string* location_of(const ExchangeResponse& response)
{
    constexpr std::array redirects{301L, 302L, 303L, 307L, 308L};
    if (std::ranges::find(redirects, response.status) == redirects.end()) {
        return nullptr;
    }
    const auto found
        = std::ranges::find_if(response.headers, [](const auto& h) { return same_header_name(h.first, "Location"); });
    return found == response.headers.end() ? nullptr : &found->second;
}

bool same_origin(const ParsedUrl& a, const ParsedUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// Rewrites the request for the next hop as browsers do: 303, and 301/302 after a
// POST, continue as a GET without the body; credentials stay with their origin.
void follow(ExchangeRequest& request, long status, ParsedUrl next)
{
    if ((status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.reset();
        remove_headers(request.headers, {"Content-Type", "Content-Length", "Content-Encoding"});
    }
    if (!same_origin(request.url, next)) {
        remove_headers(request.headers, {"Authorization", "Cookie", "Proxy-Authorization"});
    }
    request.url = std::move(next);
}

} // namespace

struct HttpClient::PendingRequest {
    PendingRequest(ExchangeRequest first_hop, UrlScope allowed)
        : request(std::move(first_hop)),
          scope(std::move(allowed))
    {
    }

    ExchangeRequest request;
    UrlScope scope;
    Cancellation cancellation;
    bool sent = false; // guarded by the client's mutex
};

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

ResourceId HttpClient::fetch(FetchRequest request, const UrlScope& scope)
{
    auto url = scope.check(request.url);
    auto pending = std::make_shared<PendingRequest>(ExchangeRequest{.method = std::move(request.method),
                                                        .url = std::move(url),
                                                        .headers = std::move(request.headers),
                                                        .body = std::move(request.body),
                                                        .connect_timeout = request.connect_timeout},
        scope);
    const std::scoped_lock lock(mutex_);
    const ResourceId id = ++last_id_;
    requests_.emplace(id, std::move(pending));
    return id;
}

std::shared_ptr<HttpClient::PendingRequest> HttpClient::pending(ResourceId request) const
{
    const auto found = requests_.find(request);
    if (found == requests_.end()) {
        throw HttpError("no request with resource id " + std::to_string(request));
    }
    return found->second;
}

FetchResponse HttpClient::send(ResourceId request)
{
    std::shared_ptr<PendingRequest> state;
    {
        const std::scoped_lock lock(mutex_);
        state = pending(request);
        if (state->sent) {
            throw HttpError("request " + std::to_string(request) + " has already been sent");
        }
        state->sent = true;
    }
    const auto forget = [&] {
        const std::scoped_lock lock(mutex_);
        requests_.erase(request);
    };
    try {
        ExchangeRequest hop = state->request;
        for (int redirects = 0;; ++redirects) {
            auto response = perform_exchange(hop, state->cancellation, connections_);
            const std::string* location = location_of(response);
            if (location == nullptr) {
                FetchResponse answer{
                    .status = response.status,
                    .status_text = std::move(response.status_text),
                    .url = hop.url.text(),
                    .headers = std::move(response.headers),
                };
                const std::scoped_lock lock(mutex_);
                answer.body = ++last_id_;
                bodies_.emplace(answer.body, std::move(response.body));
                requests_.erase(request);
                return answer;
            }
            if (redirects == max_redirects) {
                throw HttpError("too many redirects from " + state->request.url.text());
            }
            auto next = hop.url.resolve(*location);
            if (!state->scope.allows(next)) {
                throw HttpError(scope_refusal(next.text()));
            }
            follow(hop, response.status, std::move(next));
        }
    } catch (...) {
        forget();
        throw;
    }
}

std::vector<std::uint8_t> HttpClient::read_body(ResourceId body)
{
    const std::scoped_lock lock(mutex_);
    const auto found = bodies_.find(body);
    if (found == bodies_.end()) {
        throw HttpError("no response body with resource id " + std::to_string(body));
    }
    auto bytes = std::move(found->second);
    bodies_.erase(found);
    return bytes;
}

void HttpClient::cancel(ResourceId request)
{
    std::shared_ptr<PendingRequest> state;
    {
        const std::scoped_lock lock(mutex_);
        state = pending(request);
    }
    state->cancellation.cancel();
}

void HttpClient::cancel_body(ResourceId body)
{
    const std::scoped_lock lock(mutex_);
    if (bodies_.erase(body) == 0) {
        throw HttpError("no response body with resource id " + std::to_string(body));
    }
}

} // namespace till::framework::plugins::http
