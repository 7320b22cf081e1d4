#pragma once

#include <memory>

#include "framework/app/plugin.hpp"

namespace till::framework::plugins::http {

// HTTP requests that the host makes on page script's behalf, within the URL scope
// of the caller's grant.
std::unique_ptr<Plugin> make_http_plugin();

} // namespace till::framework::plugins::http
