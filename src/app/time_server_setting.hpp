#pragma once

#include "commands/time/time_offset.hpp"

namespace till::app {

// The time server of this deployment; ORVANE_TIME_SERVER ("host" or "host:port")
// names another one, which the tests use for a server on this machine.
commands::time::SntpServer time_server();

} // namespace till::app
