#pragma once

#include <mutex>

#include <curl/curl.h>

namespace till::handles {

// libcurl's process-wide set-up, done once before the first handle is made, for
// every part of the host that makes one. False when it failed; the next call tries
// again. Safe from any thread.
inline bool ensure_curl_initialised()
{
    static std::mutex mutex;
    static bool initialised = false;
    const std::scoped_lock lock(mutex);
    if (!initialised)
        initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

} // namespace till::handles
