/*
 * Runs libcurl's global set-up once per process, however many threads call it first.
 */
#include "framework/plugins/http/curl_handles.hpp"

#include <mutex>

#include "framework/plugins/http/http_error.hpp"

namespace till::framework::plugins::http {

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A throw leaves the once_flag unset, so a later call tries again.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw HttpError("the HTTP client could not be initialised");
        }
    });
}

} // namespace till::framework::plugins::http
