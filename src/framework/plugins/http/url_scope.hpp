#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/plugins/http/parsed_url.hpp"
#include "framework/plugins/http/url_pattern.hpp"

namespace till::framework::plugins::http {

// The addresses that a command grant lets page script reach: an address is allowed
// when it matches an allow pattern and no deny pattern.
class UrlScope {
public:
    UrlScope(std::vector<UrlPattern> allow, std::vector<UrlPattern> deny);

    // From the permission table's entries, lists of {"url": pattern} objects.
    // Throws HttpError on an entry of another shape or a malformed pattern.
    static UrlScope from_entries(const nlohmann::json& allow, const nlohmann::json& deny);

    bool allows(const ParsedUrl& url) const;

    // The address read by libcurl when the scope allows it; otherwise throws
    // HttpError "url not allowed on the configured scope: " and the address.
    ParsedUrl check(std::string_view address) const;

private:
    std::vector<UrlPattern> allow_;
    std::vector<UrlPattern> deny_;
};

// The refusal text for an address outside the scope.
std::string scope_refusal(std::string_view address);

} // namespace till::framework::plugins::http
