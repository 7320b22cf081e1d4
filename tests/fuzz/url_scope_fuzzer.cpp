// The HTTP plugin's URL scope on any pattern and address: the input's first line is
// a pattern, the rest an address. A scope is built or refused with an HttpError, an
// address is allowed or refused with one, and the pattern's wildcard match agrees
// with the C library's fnmatch on the same texts.
#include <fnmatch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/url_pattern.hpp"
#include "framework/plugins/http/url_scope.hpp"

namespace {

using till::framework::plugins::http::HttpError;

// The same wildcard rule in fnmatch's words: only '*' is special.
std::string as_fnmatch_pattern(std::string_view pattern)
{
    std::string escaped;
    for (const char c : pattern) {
        if (c == '?' || c == '[' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void compare_with_fnmatch(std::string_view pattern, std::string_view text)
{
    // fnmatch reads C strings and backtracks at every star: keep to what it does well.
    if (pattern.find('\0') != std::string_view::npos || text.find('\0') != std::string_view::npos
        || std::count(pattern.begin(), pattern.end(), '*') > 4)
        return;
    const bool reference = fnmatch(as_fnmatch_pattern(pattern).c_str(), std::string(text).c_str(), 0) == 0;
    if (till::framework::plugins::http::glob_matches(pattern, text) != reference)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const auto pattern = input.substr(0, newline);
    const auto address = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    compare_with_fnmatch(pattern, address);
    try {
        const auto allow = nlohmann::json::array({{{"url", std::string(pattern)}}});
        const auto scope = till::framework::plugins::http::UrlScope::from_entries(allow, nullptr);
        scope.check(address);
    } catch (const HttpError&) {
    }
    return 0;
}
