/*
 * Checks whether an address is an absolute https URL, using curl's URL parser.
 */
#include "framework/plugins/updater/https_address.hpp"

#include <string_view>

#include "handles/curl_handles.hpp"

namespace till::framework::plugins::updater {

bool is_https_address(const std::string& address)
{
    const handles::CurlUrlHandle url(curl_url());
    // CURLU_NON_SUPPORT_SCHEME lets any scheme parse, so a non-https address fails the comparison
    // below rather than the parse. An address with no scheme fails to parse.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return false;
    const handles::CurlString owned(scheme);
    // curl gives the scheme in lower case.
    return std::string_view(scheme) == "https";
}

} // namespace till::framework::plugins::updater
