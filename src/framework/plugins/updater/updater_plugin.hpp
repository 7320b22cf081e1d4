#pragma once

#include <memory>

#include "framework/app/plugin.hpp"

namespace till::framework::plugins::updater {

// Checks the signed update feed, downloads and verifies a package, starts its
// installer and ends the program with exit code 0.
std::unique_ptr<Plugin> make_updater_plugin();

} // namespace till::framework::plugins::updater
