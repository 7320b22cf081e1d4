/*
 * Reads the allow and deny pattern lists from JSON and decides on parsed addresses: an address
 * passes when some allow pattern matches it and no deny pattern does. `check` parses the address
 * once and returns that same `ParsedUrl`, so the address that was checked is the one used
 * afterwards. Every refusal uses one text.
 */
#include "framework/plugins/http/url_scope.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {
namespace {

std::vector<UrlPattern> read_entries(const nlohmann::json& entries)
{
    // A null list reads as empty. An empty allow list allows nothing, because `any_of` over no
    // patterns is false.
    if (entries.is_null()) {
        return {};
    }
    if (!entries.is_array()) {
        throw HttpError("a URL scope must be a list of {\"url\": pattern} entries");
    }
    std::vector<UrlPattern> patterns;
    for (const auto& entry : entries) {
        // Only objects are searched; any other entry gets the end sentinel and is reported below
        // using its own JSON text.
        const auto url = entry.is_object() ? entry.find("url") : entry.end();
        if (!entry.is_object() || url == entry.end() || !url->is_string()) {
            throw HttpError("a URL scope entry must be {\"url\": pattern}, not " + entry.dump());
        }
        // A malformed pattern throws `HttpError` from the `UrlPattern` constructor, and that error
        // leaves `from_entries` unchanged.
        patterns.emplace_back(url->get<std::string>());
    }
    return patterns;
}

} // namespace

std::string scope_refusal(std::string_view address)
{
    return "url not allowed on the configured scope: " + std::string(address);
}

UrlScope::UrlScope(std::vector<UrlPattern> allow, std::vector<UrlPattern> deny)
    : allow_(std::move(allow)),
      deny_(std::move(deny))
{
}

UrlScope UrlScope::from_entries(const nlohmann::json& allow, const nlohmann::json& deny)
{
    return UrlScope(read_entries(allow), read_entries(deny));
}

bool UrlScope::allows(const ParsedUrl& url) const
{
    const auto matches = [&url](const UrlPattern& pattern) { return pattern.matches(url); };
    // Deny outweighs allow: one matching deny pattern refuses the address whatever the allow
    // patterns say.
    return std::ranges::any_of(allow_, matches) && std::ranges::none_of(deny_, matches);
}

ParsedUrl UrlScope::check(std::string_view address) const
{
    // Parse errors are swallowed here, so an unreadable address and an out-of-scope one both give
    // the caller the same refusal text.
    try {
        auto url = ParsedUrl::parse(address);
        if (allows(url)) {
            return url;
        }
    } catch (const HttpError&) {
        // An address libcurl cannot read is outside every scope.
    }
    throw HttpError(scope_refusal(address));
}

} // namespace till::framework::plugins::http
