/*
 * Turns a page's clientConfig object into a FetchRequest and checks it on the way. The method must
 * be an HTTP token. Headers must be a list of [name, value] text pairs, with token names and
 * values free of CR, LF and NUL. The data and connectTimeout fields are read only when present.
 * Every failure throws HttpError with a message naming the bad field.
 */
#include "framework/plugins/http/fetch_request.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/calls/command_arguments.hpp"
#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {
namespace {

// RFC 9110 token characters.
bool is_token(std::string_view text)
{
    // Besides ASCII letters and digits, a token takes only these marks; an empty text is never a
    // token, so "" as a method or header name is refused.
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::ranges::all_of(text, [&](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || extra.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

bool is_field_value(std::string_view text)
{
    // The length 3 keeps the NUL in the set, which a plain literal would stop short of; refusing
    // CR and LF keeps a value from starting a header line of its own.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

template <class T> T take(framework::Argument<T> argument)
{
    return framework::value_or_throw<HttpError>(std::move(argument));
}

HeaderList read_headers(const nlohmann::json& headers)
{
    if (!headers.is_array()) {
        throw HttpError("clientConfig.headers must be a list of [name, value] pairs");
    }
    HeaderList result;
    for (const auto& pair : headers) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            throw HttpError("clientConfig.headers must be a list of [name, value] pairs");
        }
        auto name = pair[0].get<std::string>();
        auto value = pair[1].get<std::string>();
        if (!is_token(name)) {
            throw HttpError("invalid header name: " + name);
        }
        if (!is_field_value(value)) {
            throw HttpError("invalid value of header " + name);
        }
        result.emplace_back(std::move(name), std::move(value));
    }
    return result;
}

} // namespace

bool same_header_name(std::string_view a, std::string_view b)
{
    // Compares byte by byte through tolower, so "Content-Type" matches "content-type"; texts of
    // different lengths never match.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool has_header(const HeaderList& headers, std::string_view name)
{
    return std::ranges::any_of(headers, [&](const auto& header) { return same_header_name(header.first, name); });
}

FetchRequest read_fetch_request(const nlohmann::json& client_config)
{
    if (!client_config.is_object()) {
        throw HttpError("clientConfig must be an object");
    }
    const framework::ArgumentReader config(client_config, framework::named_argument_texts("clientConfig."));
    FetchRequest request;
    request.method = take(config.text("method", "a text"));
    if (!is_token(request.method)) {
        throw HttpError("invalid HTTP method: " + request.method);
    }
    request.url = take(config.text("url", "a text"));
    request.headers = read_headers(take(config.value("headers")));
    // Read only when present, so FetchRequest's own default stands otherwise; the same holds for
    // connectTimeout below.
    if (config.has("data")) {
        request.body = take(config.bytes("data", "a list of bytes or null"));
    }
    if (config.has("connectTimeout")) {
        request.connect_timeout
            = std::chrono::milliseconds(take(config.integer("connectTimeout", "a whole number of milliseconds", 0)));
    }
    return request;
}

} // namespace till::framework::plugins::http
