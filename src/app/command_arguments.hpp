#pragma once

#include <string>

#include "framework/calls/command_arguments.hpp"

namespace till::app {

// The host commands' words for a refused argument: "command <name> missing required
// key <key>", or "invalid args `<key>` for command `<name>`: " and what is wrong, as
// page script has always been told.
framework::ArgumentTexts host_command_texts(std::string command);

} // namespace till::app
