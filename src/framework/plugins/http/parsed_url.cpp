/*
 * Keeps one libcurl URL handle per address and reads every part back from that same handle.
 * `parse` and `resolve` build fresh handles, and copies duplicate the handle. Each accessor goes
 * through `part`, which turns any libcurl failure into an empty optional so the accessor can
 * supply its own default. Scheme and host come back lower-cased, and the port falls back to the
 * scheme's default.
 */
#include "framework/plugins/http/parsed_url.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {
namespace {

std::string lower_ascii(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching `tolower` as negative values,
    // which it does not accept.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

handles::CurlUrlHandle new_url_handle()
{
    handles::CurlUrlHandle handle(curl_url());
    if (!handle) {
        throw HttpError("out of memory while reading an address");
    }
    return handle;
}

} // namespace

ParsedUrl ParsedUrl::parse(std::string_view address)
{
    auto handle = new_url_handle();
    const std::string text(address);
    if (const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        throw HttpError("invalid address " + text + ": " + curl_url_strerror(rc));
    }
    return ParsedUrl(std::move(handle));
}

ParsedUrl::ParsedUrl(const ParsedUrl& other) : handle_(curl_url_dup(other.handle_.get()))
{
    if (!handle_) {
        throw HttpError("out of memory while copying an address");
    }
}

ParsedUrl& ParsedUrl::operator=(const ParsedUrl& other)
{
    // A full duplicate is built before `*this` is touched, so if duplication runs out of memory
    // and throws, this address is left as it was.
    if (this != &other) {
        *this = ParsedUrl(other);
    }
    return *this;
}

ParsedUrl ParsedUrl::resolve(std::string_view reference) const
{
    // Resolution works on a duplicate, so this address is unchanged and the result is a new,
    // independent handle.
    handles::CurlUrlHandle copy(curl_url_dup(handle_.get()));
    if (!copy) {
        throw HttpError("out of memory while reading an address");
    }
    const std::string text(reference);
    // Setting a URL on a handle that holds one resolves it as a relative reference.
    if (const CURLUcode rc = curl_url_set(copy.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        throw HttpError("invalid redirect address " + text + ": " + curl_url_strerror(rc));
    }
    return ParsedUrl(std::move(copy));
}

std::optional<std::string> ParsedUrl::part(CURLUPart which, unsigned flags) const
{
    char* raw = nullptr;
    // A part the address does not have fails here just like any other error, and becomes nullopt.
    if (curl_url_get(handle_.get(), which, &raw, flags) != CURLUE_OK) {
        return std::nullopt;
    }
    // The wrapper owns the string that libcurl allocated, so it is released once it has been
    // copied into the `std::string`.
    const handles::CurlString owned(raw);
    return std::string(owned.get());
}

std::string ParsedUrl::scheme() const { return lower_ascii(part(CURLUPART_SCHEME).value_or("")); }

std::string ParsedUrl::host() const { return lower_ascii(part(CURLUPART_HOST).value_or("")); }

unsigned ParsedUrl::port() const
{
    const auto text = part(CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("0");
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool ParsedUrl::on_default_port() const { return !part(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT).has_value(); }

// An address with no path reads as "/".
std::string ParsedUrl::path() const { return part(CURLUPART_PATH).value_or("/"); }

std::string ParsedUrl::text() const { return part(CURLUPART_URL).value_or(""); }

} // namespace till::framework::plugins::http
