#pragma once

#include <string>
#include <string_view>

#include "framework/plugins/http/parsed_url.hpp"

namespace till::framework::plugins::http {

// One address pattern of a URL scope, written "scheme://host[:port][path]".
// '*' stands for any run of characters in each part. Host names compare without
// regard to case. A pattern without a port matches only the scheme's default port;
// one without a path matches every path. Query and fragment are never constrained.
class UrlPattern {
public:
    // Throws HttpError when the pattern is not of that form.
    explicit UrlPattern(std::string_view pattern);

    bool matches(const ParsedUrl& url) const;
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::string scheme_;
    std::string host_;
    std::string port_; // empty: the default port only
    std::string path_; // empty: any path
};

// Whole-text glob match where '*' matches any run of characters, none included.
bool glob_matches(std::string_view pattern, std::string_view text);

} // namespace till::framework::plugins::http
