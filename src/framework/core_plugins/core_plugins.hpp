#pragma once

#include <memory>
#include <vector>

#include "framework/app/plugin.hpp"

namespace till::framework::core_plugins {

// The framework's own plugins, ahead of those the application registers.
std::vector<std::unique_ptr<Plugin>> core_plugins();

} // namespace till::framework::core_plugins
