#include <memory>
#include <vector>

#include "framework/plugin.hpp"

namespace till::framework {

namespace core {
std::unique_ptr<Plugin> make_app_info_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_event_plugin();
} // namespace core

// The framework's own plugins, ahead of those the application registers.
std::vector<std::unique_ptr<Plugin>> core_plugins()
{
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(core::make_app_info_plugin());
    plugins.push_back(core::make_event_plugin());
    plugins.push_back(core::make_window_plugin());
    plugins.push_back(core::make_webview_plugin());
    return plugins;
}

} // namespace till::framework
