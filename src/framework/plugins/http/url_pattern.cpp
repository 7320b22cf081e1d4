#include "framework/plugins/http/url_pattern.hpp"

#include <algorithm>
#include <cctype>

#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {
namespace {

std::string lower_ascii(std::string_view text)
{
    std::string result(text);
    // The cast to unsigned char keeps bytes above 127 valid input for `tolower`.
    std::ranges::transform(result, result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// A host that names a machine: dot-separated labels, none of them empty. libcurl
// accepts ".example.com" and "example.com." as written; a wildcard must not be
// able to stand for the missing label.
bool is_well_formed_host(std::string_view host)
{
    // A bracketed IPv6 literal is only checked for its closing bracket; the label rules below do
    // not apply to it.
    if (host.starts_with('[')) {
        return host.ends_with(']');
    }
    return !host.empty() && !host.starts_with('.') && !host.ends_with('.') && host.find("..") == std::string_view::npos;
}

} // namespace

// Trace for "a*c" against "abxc": 'a' matches, then the star is recorded with resume at 1. 'c'
// fails against 'b' and against 'x', each time moving resume on by one, until 'c' matches 'c'. The
// pattern is then used up, so the result is true.
bool glob_matches(std::string_view pattern, std::string_view text)
{
    // Greedy matching with one backtrack point: linear for patterns with few stars.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // `resume` marks where the text stood when the star was met; the star so far covers
            // the text from there up to `t`.
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // On a mismatch after a star, the star takes one more character and matching restarts
            // just past it.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

UrlPattern::UrlPattern(std::string_view pattern) : text_(pattern)
{
    const auto separator = pattern.find("://");
    // A separator at position 0 means an empty scheme, as in "://host".
    if (separator == std::string_view::npos || separator == 0) {
        throw HttpError("invalid URL pattern " + text_ + ": expected scheme://host");
    }
    scheme_ = lower_ascii(pattern.substr(0, separator));
    const auto rest = pattern.substr(separator + 3);
    // The path keeps its leading slash and everything after it, and the authority is the text
    // before it.
    const auto path_start = rest.find('/');
    const auto authority = rest.substr(0, path_start);
    if (path_start != std::string_view::npos) {
        path_ = rest.substr(path_start);
    }
    // The port separator is the last ':' outside an IPv6 literal's brackets.
    const auto colon = authority.rfind(':');
    const auto bracket = authority.rfind(']');
    // For "[::1]:8080" the last colon follows the bracket, so the host is "[::1]" and the port
    // "8080". For "[::1]" the last colon lies inside the brackets, so the whole authority is the
    // host.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host_ = lower_ascii(authority.substr(0, colon));
        port_ = authority.substr(colon + 1);
        // "host:" is refused rather than being read as "default port only".
        if (port_.empty()) {
            throw HttpError("invalid URL pattern " + text_ + ": empty port");
        }
    } else {
        host_ = lower_ascii(authority);
    }
    if (host_.empty()) {
        throw HttpError("invalid URL pattern " + text_ + ": empty host");
    }
}

bool UrlPattern::matches(const ParsedUrl& url) const
{
    if (!glob_matches(scheme_, url.scheme())) {
        return false;
    }
    const auto host = url.host();
    if (!is_well_formed_host(host) || !glob_matches(host_, host)) {
        return false;
    }
    if (port_.empty()) {
        if (!url.on_default_port()) {
            return false;
        }
    } else if (!glob_matches(port_, std::to_string(url.port()))) {
        return false;
    }
    // The path from libcurl excludes query and fragment, and is "/" when the address has none.
    return path_.empty() || glob_matches(path_, url.path());
}

} // namespace till::framework::plugins::http
