#pragma once

#include <memory>

#include "framework/app/plugin.hpp"

namespace till::framework::plugins::process {

// `exit` ends the process with the given code; `restart` starts the program again
// and ends this one.
std::unique_ptr<Plugin> make_process_plugin();

} // namespace till::framework::plugins::process
