#pragma once

#include "framework/calls/command_request.hpp"

namespace till::app {

// The host's own commands. Answers whether the name is one of them; when it is,
// the request is answered now (inline commands) or by a task of the runtime.
bool dispatch_command(framework::CommandRequest& request);

} // namespace till::app
