#include <memory>
#include <vector>

#include "framework/plugin.hpp"

namespace till::framework {

namespace core {
std::unique_ptr<Plugin> make_app_info_plugin();
}

// The framework's own plugins, ahead of those the application registers.
std::vector<std::unique_ptr<Plugin>> core_plugins()
{
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(core::make_app_info_plugin());
    return plugins;
}

} // namespace till::framework
