#pragma once

#include <curl/curl.h>

#include "handles/unique_handle.hpp"

namespace till::handles {

using CurlEasy = UniqueHandle<CURL*, &curl_easy_cleanup>;
using CurlMulti = UniqueHandle<CURLM*, &curl_multi_cleanup>;
using CurlUrlHandle = UniqueHandle<CURLU*, &curl_url_cleanup>;
using CurlList = UniqueHandle<curl_slist*, &curl_slist_free_all>;
// A string libcurl allocated for the caller.
using CurlString = UniqueHandle<char*, &curl_free>;

} // namespace till::handles
