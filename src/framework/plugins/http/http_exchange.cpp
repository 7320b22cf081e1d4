#include "framework/plugins/http/http_exchange.hpp"

#include <array>
#include <span>
#include <string_view>

#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/status_text.hpp"
#include "handles/curl_global.hpp"
#include "handles/curl_handles.hpp"

namespace till::framework::plugins::http {
namespace {

constexpr auto idle_poll = std::chrono::milliseconds(1000);

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Collects the head and body of the answer that ends the exchange; an interim
// answer (100 Continue) is replaced by the one after it.
struct Collector {
    ExchangeResponse response;

    void header_line(std::string_view line)
    {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (line.starts_with("HTTP/")) {
            response.headers.clear();
            response.status_text.clear();
            // "HTTP/1.1 404 Not Found": the phrase follows the code and one space.
            const auto code = line.find(' ');
            if (code != std::string_view::npos && line.size() > code + 5) {
                response.status_text = std::string(trim(line.substr(code + 5)));
            }
        } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !response.headers.empty()) {
            response.headers.back().second += ' ';
            response.headers.back().second += trim(line);
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            response.headers.emplace_back(
                std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
        }
    }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<Collector*>(user)->header_line(std::string_view(data, size * count));
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(data), size * count);
    auto& body = static_cast<Collector*>(user)->response.body;
    body.insert(body.end(), bytes.begin(), bytes.end());
    return bytes.size();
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
        set_option(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(request.body->data()));
        set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    } else if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
        // As a browser does: a body-carrying method without a body says Content-Length: 0.
        set_option(easy, CURLOPT_POSTFIELDS, "");
        set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    } else {
        set_option(easy, CURLOPT_HTTPGET, 1L);
    }
    set_option(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

// Keeps the easy handle in the multi handle, and the cancel switch pointed at it,
// for the length of one transfer.
class RunningTransfer {
public:
    RunningTransfer(CURLM* multi, CURL* easy, Cancellation& cancellation)
        : multi_(multi),
          easy_(easy),
          cancellation_(cancellation)
    {
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
            throw HttpError("the HTTP client could not start the request");
        }
        cancellation_.attach(multi_);
    }
    RunningTransfer(const RunningTransfer&) = delete;
    RunningTransfer& operator=(const RunningTransfer&) = delete;
    ~RunningTransfer()
    {
        cancellation_.detach();
        curl_multi_remove_handle(multi_, easy_);
    }

private:
    CURLM* multi_;
    CURL* easy_;
    Cancellation& cancellation_;
};

CURLcode run_to_end(CURLM* multi, CURL* easy, Cancellation& cancellation)
{
    const RunningTransfer running(multi, easy, cancellation);
    int active = 1;
    while (true) {
        if (cancellation.cancelled()) {
            throw HttpError("request cancelled");
        }
        if (curl_multi_perform(multi, &active) != CURLM_OK) {
            throw HttpError("the HTTP client failed while sending the request");
        }
        if (active == 0) {
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(idle_poll.count()), nullptr) != CURLM_OK) {
            throw HttpError("the HTTP client failed while waiting for the answer");
        }
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            return message->data.result;
        }
    }
    return CURLE_RECV_ERROR;
}

} // namespace

ExchangeResponse perform_exchange(ExchangeRequest request, Cancellation& cancellation, ConnectionPool& connections)
{
    constexpr const char* not_initialised = "the HTTP client could not be initialised";
    if (!handles::ensure_curl_initialised()) {
        throw HttpError(not_initialised);
    }
    const ConnectionPool::Lease multi(connections);
    const handles::CurlEasy easy(curl_easy_init());
    if (!easy || multi.get() == nullptr) {
        throw HttpError(not_initialised);
    }
    Collector collector;
    std::array<char, CURL_ERROR_SIZE> detail{};
    const handles::CurlList headers = header_list(request);

    CURL* handle = easy.get();
    set_option(handle, CURLOPT_CURLU, request.url.handle());
    set_option(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set_option(handle, CURLOPT_NOSIGNAL, 1L);
    set_option(handle, CURLOPT_ERRORBUFFER, detail.data());
    set_option(handle, CURLOPT_HTTPHEADER, headers.get());
    set_option(handle, CURLOPT_HEADERFUNCTION, &on_header);
    set_option(handle, CURLOPT_HEADERDATA, &collector);
    set_option(handle, CURLOPT_WRITEFUNCTION, &on_body);
    set_option(handle, CURLOPT_WRITEDATA, &collector);
    if (request.connect_timeout) {
        set_option(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout->count()));
    }
    set_method(handle, request);

    if (const CURLcode rc = run_to_end(multi.get(), handle, cancellation); rc != CURLE_OK) {
        const std::string reason = detail[0] != '\0' ? detail.data() : curl_easy_strerror(rc);
        throw HttpError("request to " + request.url.text() + " failed: " + reason);
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    collector.response.status = status;
    if (collector.response.status_text.empty()) {
        collector.response.status_text = std::string(standard_status_text(status));
    }
    return std::move(collector.response);
}

} // namespace till::framework::plugins::http
