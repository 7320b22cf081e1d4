#include "framework/plugins/updater/https_address.hpp"

#include <memory>

#include <curl/curl.h>

namespace till::framework::plugins::updater {

bool is_https_address(const std::string& address)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return false;
    const std::unique_ptr<char, decltype(&curl_free)> owned(scheme, &curl_free);
    // curl gives the scheme in lower case.
    return std::string_view(scheme) == "https";
}

} // namespace till::framework::plugins::updater
