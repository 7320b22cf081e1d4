/*
 * Keeps unanswered requests and unread bodies in two maps, keyed by ids from one counter and
 * guarded by one mutex, and drives each request through the transfer loop one hop at a time. fetch
 * checks the address and stores the request, and send marks it sent and starts the first hop. When
 * a hop ends, its callback on the loop's thread fails the request, stores the body and answers, or
 * rewrites the request for a redirect and starts the next hop. cancel and drop_owner reach a hop
 * on the wire through the transfer id it records, and call into the loop only after the lock is
 * released.
 */
#include "framework/plugins/http/http_client.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/http_exchange.hpp"

namespace till::framework::plugins::http {
namespace {

// arrived fails when a Location comes with this many redirects already followed, so one request
// makes at most eleven exchanges: the first and ten redirects.
constexpr int max_redirects = 10;

void remove_headers(HeaderList& headers, std::initializer_list<std::string_view> names)
{
    std::erase_if(headers, [&](const auto& header) {
        return std::ranges::any_of(names, [&](std::string_view name) { return same_header_name(header.first, name); });
    });
}

// Only these five statuses count as redirects. One of them without a Location header, or any other
// status with one, goes to page script as the answer.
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
    // For example, a POST answered with 302 goes on as a GET without its body, and a PUT answered
    // with 302 keeps both. 307 and 308 never change the request, and a HEAD answered with 303
    // stays a HEAD.
    if ((status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.reset();
        remove_headers(request.headers, {"Content-Type", "Content-Length", "Content-Encoding"});
    }
    // The check is made against the current hop, so credentials dropped on leaving the origin stay
    // dropped even if a later redirect returns to it.
    if (!same_origin(request.url, next)) {
        remove_headers(request.headers, {"Authorization", "Cookie", "Proxy-Authorization"});
    }
    request.url = std::move(next);
}

} // namespace

struct HttpClient::PendingRequest {
    ExchangeRequest request;
    UrlScope scope;
    std::string owner;
    // Guarded by the client's mutex.
    bool sent = false;
    bool cancelled = false;
    std::optional<TransferLoop::TransferId> transfer; // the hop on the wire
};

HttpClient::HttpClient(ExchangeLimits limits) : transfers_(limits) { }
HttpClient::~HttpClient() = default;

// scope.check throws before anything is stored, so a refused address spends no id.
ResourceId HttpClient::fetch(FetchRequest request, const UrlScope& scope, std::string owner)
{
    auto url = scope.check(request.url);
    auto pending = std::make_shared<PendingRequest>(PendingRequest{
        .request = ExchangeRequest{.method = std::move(request.method),
            .url = std::move(url),
            .headers = std::move(request.headers),
            .body = std::move(request.body),
            .connect_timeout = request.connect_timeout},
        .scope = scope,
        .owner = std::move(owner),
        .sent = false,
        .cancelled = false,
        .transfer = std::nullopt,
    });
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

void HttpClient::forget(ResourceId request)
{
    const std::scoped_lock lock(mutex_);
    requests_.erase(request);
}

void HttpClient::send(ResourceId request, std::function<void(SendOutcome)> done)
{
    std::shared_ptr<PendingRequest> state;
    {
        const std::scoped_lock lock(mutex_);
        state = pending(request);
        // sent is set before cancelled is checked, so a request cancelled before sending fails
        // here once and is then erased; a later send throws for an unknown id.
        if (state->sent) {
            throw HttpError("request " + std::to_string(request) + " has already been sent");
        }
        state->sent = true;
        if (state->cancelled) {
            requests_.erase(request);
            state.reset();
        }
    }
    if (!state) {
        done(HttpError("request cancelled"));
        return;
    }
    send_hop(request, state, state->request, 0, std::move(done));
}

void HttpClient::send_hop(ResourceId request, std::shared_ptr<PendingRequest> state, ExchangeRequest hop, int redirects,
    std::function<void(SendOutcome)> done)
{
    // One copy goes on the wire. The callback keeps the other, whose URL resolves a Location and
    // which follow rewrites for the next hop.
    auto on_wire = hop;
    const auto transfer = transfers_.start(std::move(on_wire),
        [this, request, state, hop = std::move(hop), redirects, done = std::move(done)](
            ExchangeOutcome outcome) mutable {
            if (auto* failure = std::get_if<HttpError>(&outcome)) {
                forget(request);
                done(std::move(*failure));
                return;
            }
            arrived(request, state, std::move(hop), std::get<ExchangeResponse>(std::move(outcome)), redirects, done);
        });
    // The transfer id is stored and cancelled is read in one locked step, and cancel sets
    // cancelled and reads the id in one locked step too. Whichever comes second sees the other, so
    // a cancel that lands during start still reaches this hop.
    bool cancelled = false;
    {
        const std::scoped_lock lock(mutex_);
        state->transfer = transfer;
        cancelled = state->cancelled;
    }
    if (cancelled) {
        transfers_.cancel(transfer);
    }
}

void HttpClient::arrived(ResourceId request, const std::shared_ptr<PendingRequest>& state, ExchangeRequest hop,
    ExchangeResponse response, int redirects, std::function<void(SendOutcome)>& done)
{
    const auto fail = [&](std::string reason) {
        forget(request);
        done(HttpError(std::move(reason)));
    };
    const std::string* location = location_of(response);
    if (location == nullptr) {
        FetchResponse answer{
            .status = response.status,
            .status_text = std::move(response.status_text),
            .url = hop.url.text(),
            .headers = std::move(response.headers),
        };
        {
            const std::scoped_lock lock(mutex_);
            // A page that went while its answer came has no use for the body.
            if (requests_.erase(request) != 0) {
                answer.body = ++last_id_;
                bodies_.emplace(answer.body, Body{std::move(response.body), state->owner});
            }
        }
        done(std::move(answer));
        return;
    }
    if (redirects == max_redirects) {
        fail("too many redirects from " + state->request.url.text());
        return;
    }
    auto next = hop.url.resolve(*location);
    // Every hop's target is checked against the scope given to fetch, and one outside it fails the
    // whole request.
    if (!state->scope.allows(next)) {
        fail(scope_refusal(next.text()));
        return;
    }
    // A cancel that came after this hop's transfer ended found nothing on the wire to stop. This
    // check keeps the next hop from starting.
    bool cancelled = false;
    {
        const std::scoped_lock lock(mutex_);
        cancelled = state->cancelled;
    }
    if (cancelled) {
        fail("request cancelled");
        return;
    }
    follow(hop, response.status, std::move(next));
    send_hop(request, state, std::move(hop), redirects + 1, std::move(done));
}

std::vector<std::uint8_t> HttpClient::read_body(ResourceId body)
{
    const std::scoped_lock lock(mutex_);
    const auto found = bodies_.find(body);
    if (found == bodies_.end()) {
        throw HttpError("no response body with resource id " + std::to_string(body));
    }
    auto bytes = std::move(found->second.bytes);
    bodies_.erase(found);
    return bytes;
}

void HttpClient::cancel(ResourceId request)
{
    // pending throws for an id that is not waiting. A request not yet sent only has its flag set,
    // and it fails when send is called.
    std::optional<TransferLoop::TransferId> transfer;
    {
        const std::scoped_lock lock(mutex_);
        const auto state = pending(request);
        state->cancelled = true;
        transfer = state->transfer;
    }
    // The loop's callbacks take mutex_ through forget and arrived, so the loop is called only
    // after the lock is released.
    if (transfer) {
        transfers_.cancel(*transfer);
    }
}

void HttpClient::cancel_body(ResourceId body)
{
    const std::scoped_lock lock(mutex_);
    if (bodies_.erase(body) == 0) {
        throw HttpError("no response body with resource id " + std::to_string(body));
    }
}

void HttpClient::drop_owner(std::string_view owner)
{
    std::vector<TransferLoop::TransferId> on_wire;
    {
        const std::scoped_lock lock(mutex_);
        // The owner's requests are flagged and erased. A hop on the wire is cancelled below, one
        // between hops fails in arrived, and one never sent makes a later send throw for an
        // unknown id.
        std::erase_if(requests_, [&](const auto& entry) {
            auto& state = *entry.second;
            if (state.owner != owner) {
                return false;
            }
            state.cancelled = true;
            if (state.transfer) {
                on_wire.push_back(*state.transfer);
            }
            return true;
        });
        std::erase_if(bodies_, [&](const auto& entry) { return entry.second.owner == owner; });
    }
    for (const auto transfer : on_wire) {
        transfers_.cancel(transfer);
    }
}

} // namespace till::framework::plugins::http
