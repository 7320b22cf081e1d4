#pragma once

#include <functional>

#include "framework/app/app_handle.hpp"
#include "framework/calls/command_request.hpp"

namespace till::framework {

// What the application hands the framework beside its plugins.

// Answers whether it took the request; a request not taken is rejected by the
// framework as not found.
using CommandHandler = std::function<bool(CommandRequest&)>;
using SetupHook = std::function<void(AppHandle)>; // throws to fail the setup

} // namespace till::framework
