#pragma once

#include <string>

#include "framework/app/app_handle.hpp"
#include "framework/calls/reply.hpp"
#include "framework/config/app_origin.hpp"

namespace till::framework {

// A call as it arrives from a page: the JSON text {cmd, args}, the calling window's
// label and the address of the page that made it.
struct BridgeCall {
    std::string text;
    std::string window_label;
    std::string page_address;
};

// Checks and hands one call to its plugin or to the host's command handler, on the
// main thread. Every call is answered exactly once, through `reply`.
void route_call(AppHandle app, BridgeCall call, Reply reply);

} // namespace till::framework
