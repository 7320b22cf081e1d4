#include "framework/plugins/http/fetch_request.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {
namespace {

// RFC 9110 token characters.
bool is_token(std::string_view text) {
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::ranges::all_of(text, [&](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               extra.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

bool is_field_value(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

const nlohmann::json& field(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end()) {
        throw HttpError(std::string("clientConfig.") + name + " is missing");
    }
    return *found;
}

std::string text_field(const nlohmann::json& object, const char* name) {
    const auto& value = field(object, name);
    if (!value.is_string()) {
        throw HttpError(std::string("clientConfig.") + name + " must be a text");
    }
    return value.get<std::string>();
}

HeaderList read_headers(const nlohmann::json& headers) {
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

std::optional<std::vector<std::uint8_t>> read_body(const nlohmann::json& config) {
    const auto found = config.find("data");
    if (found == config.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_array()) {
        throw HttpError("clientConfig.data must be a list of bytes or null");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(found->size());
    for (const auto& byte : *found) {
        if (!byte.is_number_integer() || byte.get<std::int64_t>() < 0 || byte.get<std::int64_t>() > 255) {
            throw HttpError("clientConfig.data must hold numbers from 0 to 255");
        }
        bytes.push_back(byte.get<std::uint8_t>());
    }
    return bytes;
}

std::optional<std::chrono::milliseconds> read_connect_timeout(const nlohmann::json& config) {
    const auto found = config.find("connectTimeout");
    if (found == config.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_number_integer() || found->get<std::int64_t>() < 0) {
        throw HttpError("clientConfig.connectTimeout must be a whole number of milliseconds");
    }
    return std::chrono::milliseconds(found->get<std::int64_t>());
}

} // namespace

bool same_header_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool has_header(const HeaderList& headers, std::string_view name) {
    return std::ranges::any_of(headers, [&](const auto& header) { return same_header_name(header.first, name); });
}

FetchRequest read_fetch_request(const nlohmann::json& client_config) {
    if (!client_config.is_object()) {
        throw HttpError("clientConfig must be an object");
    }
    FetchRequest request;
    request.method = text_field(client_config, "method");
    if (!is_token(request.method)) {
        throw HttpError("invalid HTTP method: " + request.method);
    }
    request.url = text_field(client_config, "url");
    request.headers = read_headers(field(client_config, "headers"));
    request.body = read_body(client_config);
    request.connect_timeout = read_connect_timeout(client_config);
    return request;
}

} // namespace till::framework::plugins::http
