/*
 * Fetches one resource over https with libcurl, within limits on body size, connect time, stalls,
 * total time and redirects. The constructor loads an optional extra CA file once, and each TLS
 * context of a fetch then receives those certificates through a callback. Inside get, a Transfer
 * ties the request, the easy handle and the received body to the write callback. get follows
 * redirects itself so that every hop is checked for https.
 */
#include "framework/plugins/updater/https_client.hpp"

#include <exception>
#include <fstream>
#include <iterator>

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "framework/plugins/updater/https_address.hpp"
#include "framework/plugins/updater/updater_error.hpp"
#include "handles/curl_global.hpp"
#include "handles/curl_handles.hpp"
#include "handles/unique_handle.hpp"

namespace till::framework::plugins::updater {

namespace {

// Up to 10 redirects are followed; a redirect answer after the tenth throws.
constexpr int max_redirects = 10;
constexpr long connect_time_limit_seconds = 30;
// A transfer that moves no byte for this long has stalled.
constexpr long stall_time_limit_seconds = 60;

using X509Ptr = handles::UniqueHandle<X509*, &X509_free>;
using Bio = handles::UniqueHandle<BIO*, &BIO_free>;

// Only these codes are followed, and only when a Location is present. Any other 3xx is returned as
// the response.
bool is_redirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Shared between get and receive through CURLOPT_WRITEDATA. failure carries an exception out of
// the callback, and too_large marks the size limit.
struct Transfer {
    const HttpsRequest& request;
    CURL* curl;
    std::vector<std::uint8_t> body;
    bool too_large = false;
    std::exception_ptr failure;
};

// libcurl's write callback, where the size argument is always 1. Returning anything but length
// aborts the transfer. For example, with a limit of 1000 and 900 bytes held, a chunk of 200 gives
// 1100, which sets too_large and stops the transfer.
std::size_t receive(char* data, std::size_t, std::size_t length, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.body.size() + length > transfer.request.max_body_bytes) {
        transfer.too_large = true;
        return 0;
    }
    // An exception must not cross libcurl's C frames: keep it and stop the transfer.
    try {
        // Stays -1 when the length is unknown, and on_chunk then gets nothing as the total.
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // libcurl has already refused an announced length over the limit.
        if (transfer.body.empty() && announced > 0)
            transfer.body.reserve(static_cast<std::size_t>(announced));
        transfer.body.insert(transfer.body.end(), data, data + length);

        long status = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
        // Only 2xx bodies are reported, so bodies of redirects and error pages are not counted as
        // progress.
        if (transfer.request.on_chunk && status / 100 == 2)
            transfer.request.on_chunk(length, announced >= 0 ? std::optional<std::uint64_t>(announced) : std::nullopt);
    } catch (...) {
        transfer.failure = std::current_exception();
        return 0;
    }
    return length;
}

} // namespace

// The certificates of the extra CA file, added to the store of every TLS
// connection next to the system's own.
struct HttpsClient::ExtraTrust {
    std::vector<X509Ptr> certificates;

    // libcurl calls this for each new TLS context. An error return aborts that connection.
    static CURLcode add_to_context(CURL*, void* ssl_context, void* user)
    {
        const auto& trust = *static_cast<const ExtraTrust*>(user);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
        for (const auto& certificate : trust.certificates)
            if (X509_STORE_add_cert(store, certificate.get()) != 1)
                return CURLE_SSL_CACERT_BADFILE;
        return CURLE_OK;
    }
};

// Reads the whole file and takes certificates until PEM_read_bio_X509 yields none. A file that
// cannot be opened, or that holds no certificate, throws.
HttpsClient::HttpsClient(const std::optional<std::filesystem::path>& extra_ca_file)
{
    if (!handles::ensure_curl_initialised())
        throw UpdaterError("the HTTPS library could not be initialised");
    if (!extra_ca_file)
        return;

    // Built once, so an unopenable file and a file without certificates report the same text.
    const auto unreadable = UpdaterError("the updater's extra CA file cannot be read: " + extra_ca_file->string());
    std::ifstream file(*extra_ca_file, std::ios::binary);
    if (!file)
        throw unreadable;
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    auto trust = std::make_unique<ExtraTrust>();
    while (X509Ptr certificate{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)})
        trust->certificates.push_back(std::move(certificate));
    if (trust->certificates.empty())
        throw unreadable;
    extra_trust_ = std::move(trust);
}

HttpsClient::~HttpsClient() = default;
HttpsClient::HttpsClient(HttpsClient&&) noexcept = default;
HttpsClient& HttpsClient::operator=(HttpsClient&&) noexcept = default;

// One easy handle and one Transfer are reused for every hop of the redirect chain.
HttpsResponse HttpsClient::get(const std::string& address, const HttpsRequest& request) const
{
    const handles::CurlEasy curl(curl_easy_init());
    if (!curl)
        throw UpdaterError("could not fetch " + request.what + ": the HTTPS library failed to start a transfer");
    Transfer transfer{request, curl.get(), {}, false, nullptr};
    char error_text[CURL_ERROR_SIZE] = {};

    CURL* handle = curl.get();
    // Lets libcurl time out without signals, which matters when get runs off the main thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // libcurl itself also refuses any scheme but https.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // An announced length over the limit is refused by libcurl with CURLE_FILESIZE_EXCEEDED. An
    // unannounced length is caught in receive.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connect_time_limit_seconds);
    // Less than 1 byte per second for 60 seconds aborts the transfer.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stall_time_limit_seconds);
    // CURLOPT_TIMEOUT reads this count as seconds. It is set once and applies to each perform, so
    // every hop gets the full limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(request.time_limit.count()));
    // Setting the context callback fails on TLS backends that do not support it, and in that case
    // the fetch is refused.
    if (extra_trust_
        && (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &ExtraTrust::add_to_context) != CURLE_OK
            || curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, extra_trust_.get()) != CURLE_OK))
        throw UpdaterError("could not fetch " + request.what + ": this HTTPS library cannot take an extra CA file");

    // Redirects are followed here rather than by libcurl so that each new address
    // is checked for https and refused with a text that names it.
    std::string current = address;
    for (int redirects = 0;; ++redirects) {
        if (!is_https_address(current))
            throw UpdaterError(redirects == 0
                    ? "the address of " + request.what + " must use https: " + current
                    : request.what + " was redirected to an address that does not use https: " + current);
        // Cleared per hop so that a redirect's body is not kept in front of the final one. The
        // error text is cleared too, so a stale message is never reported.
        transfer.body.clear();
        error_text[0] = '\0';
        curl_easy_setopt(handle, CURLOPT_URL, current.c_str());
        const CURLcode result = curl_easy_perform(handle);
        // Checked first, because a callback that kept an exception also makes perform return a
        // write error.
        if (transfer.failure)
            std::rethrow_exception(transfer.failure);
        if (transfer.too_large || result == CURLE_FILESIZE_EXCEEDED)
            throw UpdaterError(
                request.what + " is larger than the limit of " + std::to_string(request.max_body_bytes) + " bytes");
        if (result != CURLE_OK)
            throw UpdaterError("could not fetch " + request.what + " from " + current + ": "
                + (error_text[0] != '\0' ? error_text : curl_easy_strerror(result)));

        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        // CURLINFO_REDIRECT_URL is the absolute address libcurl would follow, resolved against the
        // current one.
        if (!is_redirect(status) || location == nullptr)
            return {status, std::move(transfer.body)};
        if (redirects == max_redirects)
            throw UpdaterError("could not fetch " + request.what + " from " + address + ": more than "
                + std::to_string(max_redirects) + " redirects");
        // Copied before the next perform, because the handle owns location and may change it.
        current = location;
    }
}

} // namespace till::framework::plugins::updater
