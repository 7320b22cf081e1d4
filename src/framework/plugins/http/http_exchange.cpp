/*
 * Sets up a libcurl easy handle for one exchange and gathers the answer through its callbacks. The
 * constructor gives the handle its address, headers, method, limits and callbacks. While a multi
 * handle runs it, on_header parses the status and header lines, on_body appends bytes within the
 * size bound, on_request_ready marks the connection as up and on_progress watches for a stall.
 * finish then turns libcurl's result, and the flags those callbacks set, into a response or an
 * HttpError with a readable reason.
 */
#include "framework/plugins/http/http_exchange.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <span>

#include "framework/plugins/http/status_text.hpp"

namespace till::framework::plugins::http {
namespace {

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Whole seconds read "30 s" (from 30000 ms); anything else stays in milliseconds, as "1500 ms".
std::string duration_text(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0) {
        return std::to_string(duration.count() / 1000) + " s";
    }
    return std::to_string(duration.count()) + " ms";
}

template <typename Value> void set_option(CURL* easy, CURLoption option, Value value)
{
    if (const CURLcode rc = curl_easy_setopt(easy, option, value); rc != CURLE_OK) {
        throw HttpError(std::string("the HTTP client could not be set up: ") + curl_easy_strerror(rc));
    }
}

handles::CurlList header_list(const ExchangeRequest& request)
{
    handles::CurlList list;
    const auto append = [&list](const std::string& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr) {
            throw HttpError("out of memory while building the request headers");
        }
        // On failure curl_slist_append leaves the list intact, still owned by `list`. On success
        // it returns the head, so ownership moves to `grown` without freeing the old pointer.
        static_cast<void>(list.release());
        list.reset(grown);
    };
    for (const auto& [name, value] : request.headers) {
        // libcurl drops a header written "Name:"; "Name;" sends it with an empty value.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    // libcurl would otherwise add a form content type to every body, and pause large
    // bodies for a 100-continue answer; page script's request goes out as given.
    if (request.body && !has_header(request.headers, "Content-Type")) {
        append("Content-Type:");
    }
    if (!has_header(request.headers, "Expect")) {
        append("Expect:");
    }
    return list;
}

void set_method(CURL* easy, const ExchangeRequest& request)
{
    if (request.method == "HEAD") {
        set_option(easy, CURLOPT_NOBODY, 1L);
        return;
    }
    if (request.body) {
        // libcurl reads the body through this pointer without copying it, so the body must outlive
        // the transfer; it lives in request_, a member.
        set_option(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(request.body->data()));
        set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    } else if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
        // As a browser does: a body-carrying method without a body says Content-Length: 0.
        set_option(easy, CURLOPT_POSTFIELDS, "");
        set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    } else {
        set_option(easy, CURLOPT_HTTPGET, 1L);
    }
    // The custom verb replaces the method word whatever the options above chose, so a DELETE with
    // a body goes out as DELETE with that body. HEAD returns earlier and keeps libcurl's own verb.
    set_option(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

// libcurl 7.88 sets keepalive's idle time and interval but not its probe count.
int on_socket_open(void* user, curl_socket_t socket, curlsocktype purpose)
{
    // Only the connection's socket is touched; a failing setsockopt leaves the system's probe
    // count in place.
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const int probes = *static_cast<const int*>(user);
        setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    }
    return CURL_SOCKOPT_OK;
}

} // namespace

// connect_timeout_ reads request_, so request_ must stay declared before it. The page's timeout is
// capped by the limit: with a 10 s limit, 60000 ms becomes 10000 and 2000 ms stays 2000.
Exchange::Exchange(ExchangeRequest request, const ExchangeLimits& limits)
    : request_(std::move(request)),
      limits_(limits),
      connect_timeout_(std::min(request_.connect_timeout.value_or(limits.connect), limits.connect)),
      easy_(curl_easy_init()),
      last_byte_(std::chrono::steady_clock::now())
{
    if (!easy_) {
        throw HttpError("the HTTP client could not be initialised");
    }
    // libcurl keeps using the header list during the transfer, so the list is held as a member
    // rather than a local.
    header_lines_ = header_list(request_);
    CURL* handle = easy_.get();
    set_option(handle, CURLOPT_PRIVATE, static_cast<void*>(this));
    set_option(handle, CURLOPT_CURLU, request_.url.handle());
    set_option(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // HTTP/1.1 only: libcurl closes a connection whose transfer ended early only
    // when nothing else is multiplexed on it, and a connection that failed an
    // exchange must never carry the next one.
    set_option(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set_option(handle, CURLOPT_NOSIGNAL, 1L);
    set_option(handle, CURLOPT_ERRORBUFFER, detail_.data());
    set_option(handle, CURLOPT_HTTPHEADER, header_lines_.get());
    set_option(handle, CURLOPT_HEADERFUNCTION, &Exchange::on_header);
    set_option(handle, CURLOPT_HEADERDATA, this);
    set_option(handle, CURLOPT_WRITEFUNCTION, &Exchange::on_body);
    set_option(handle, CURLOPT_WRITEDATA, this);
    set_option(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.body_bytes));
    set_option(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_.count()));
    set_option(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.whole.count()));
    // The stall watch runs in the progress callback; libcurl's own low-speed check
    // (below one byte a second for as long) keeps it called while nothing moves.
    set_option(handle, CURLOPT_NOPROGRESS, 0L);
    set_option(handle, CURLOPT_XFERINFOFUNCTION, &Exchange::on_progress);
    set_option(handle, CURLOPT_XFERINFODATA, this);
    set_option(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This is one second above the stall limit, truncated to seconds, so on_progress reports the
    // stall first: 30 s gives 31 s, and 1500 ms gives 2 s.
    set_option(handle, CURLOPT_LOW_SPEED_TIME,
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(limits_.stall).count() + 1));
    set_option(handle, CURLOPT_PREREQFUNCTION, &Exchange::on_request_ready);
    set_option(handle, CURLOPT_PREREQDATA, this);
    set_option(handle, CURLOPT_TCP_KEEPALIVE, 1L);
    set_option(handle, CURLOPT_TCP_KEEPIDLE, static_cast<long>(limits_.keepalive_idle.count()));
    set_option(handle, CURLOPT_TCP_KEEPINTVL, static_cast<long>(limits_.keepalive_interval.count()));
    set_option(handle, CURLOPT_SOCKOPTFUNCTION, &on_socket_open);
    set_option(handle, CURLOPT_SOCKOPTDATA, &limits_.keepalive_probes);
    set_method(handle, request_);
}

Exchange::~Exchange() = default;

void Exchange::header_line(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // An interim answer (100 Continue) is replaced by the one after it.
    if (line.starts_with("HTTP/")) {
        response_.headers.clear();
        response_.status_text.clear();
        // "HTTP/1.1 404 Not Found": the phrase follows the code and one space.
        const auto code = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the first space is at 8 and the phrase starts at 13.
        // "HTTP/1.1 200", with no phrase, leaves the text empty for finish to fill from the
        // standard table.
        if (code != std::string_view::npos && line.size() > code + 5) {
            response_.status_text = std::string(trim(line.substr(code + 5)));
        }
    } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !response_.headers.empty()) {
        response_.headers.back().second += ' ';
        response_.headers.back().second += trim(line);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        response_.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
    }
}

std::size_t Exchange::on_header(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.last_byte_ = std::chrono::steady_clock::now(); // the progress figures count body bytes only
    exchange.header_line(std::string_view(data, size * count));
    return size * count;
}

std::size_t Exchange::on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(data), size * count);
    auto& body = exchange.response_.body;
    // An answer without a length is bounded here; one with a length, by libcurl.
    if (bytes.size() > exchange.limits_.body_bytes - body.size()) {
        exchange.too_large_ = true;
        // This aborts the transfer; too_large_ lets failure_reason name the cause instead of a
        // write error.
        return CURL_WRITEFUNC_ERROR;
    }
    body.insert(body.end(), bytes.begin(), bytes.end());
    exchange.last_byte_ = std::chrono::steady_clock::now();
    return bytes.size();
}

int Exchange::on_request_ready(void* user, char*, char*, int, int)
{
    static_cast<Exchange*>(user)->connected_ = true;
    return CURL_PREREQFUNC_OK;
}

int Exchange::on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto& exchange = *static_cast<Exchange*>(user);
    const auto now = std::chrono::steady_clock::now();
    // Until the connection is up, the connection's own deadline runs.
    if (received + sent != exchange.bytes_moved_ || !exchange.connected_) {
        exchange.bytes_moved_ = received + sent;
        exchange.last_byte_ = now;
        return 0;
    }
    if (now - exchange.last_byte_ >= exchange.limits_.stall) {
        exchange.stalled_ = true;
        // A nonzero return aborts the transfer; stalled_ names the cause.
        return 1;
    }
    return 0;
}

std::string Exchange::failure_reason(CURLcode result) const
{
    // The flags come first because libcurl's code for these cases says only that a callback
    // aborted or a write failed.
    if (stalled_) {
        return "nothing came for " + duration_text(limits_.stall);
    }
    if (too_large_ || result == CURLE_FILESIZE_EXCEEDED) {
        // The limit shifts down to whole MiB: 10485760 bytes reads as 10.
        return "the answer is larger than " + std::to_string(limits_.body_bytes >> 20) + " MiB";
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        return connected_ ? "no complete answer within " + duration_text(limits_.whole)
                          : "no connection within " + duration_text(connect_timeout_);
    }
    // libcurl's message in detail_, when it wrote one, says more than the code's generic text.
    return detail_[0] != '\0' ? detail_.data() : curl_easy_strerror(result);
}

ExchangeOutcome Exchange::finish(CURLcode result)
{
    if (result != CURLE_OK) {
        return HttpError("request to " + request_.url.text() + " failed: " + failure_reason(result));
    }
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    response_.status = status;
    if (response_.status_text.empty()) {
        response_.status_text = std::string(standard_status_text(status));
    }
    return std::move(response_);
}

} // namespace till::framework::plugins::http
