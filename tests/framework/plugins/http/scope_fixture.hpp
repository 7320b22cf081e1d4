#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/deployment.hpp"
#include "framework/plugins/http/url_scope.hpp"

namespace till::framework::plugins::http::testing {

// The scope that the permission table grants page script's HTTP commands.
inline UrlScope deployment_scope()
{
    const auto allow = nlohmann::json::array({
        {{"url", "http://localhost:*"}},
        {{"url", "https://*." + std::string(deployment::operator_domain) + "/*"}},
    });
    return UrlScope::from_entries(allow, nlohmann::json::array());
}

// An address written with "{d}" standing for the operator's domain.
inline std::string with_domain(std::string_view pattern)
{
    std::string text(pattern);
    for (auto at = text.find("{d}"); at != std::string::npos; at = text.find("{d}")) {
        text.replace(at, 3, deployment::operator_domain);
    }
    return text;
}

} // namespace till::framework::plugins::http::testing
