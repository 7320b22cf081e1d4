/*
 * Builds the framework's plugin list in a fixed order: the five working plugins first, then one
 * placeholder for each of image, menu, resources and tray that rejects every call with a message
 * naming the namespace and the command.
 */
#include <memory>
#include <string>
#include <vector>

#include "framework/core_plugins/core_plugins.hpp"

namespace till::framework::core_plugins {

std::unique_ptr<Plugin> make_app_info_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_path_plugin();
std::unique_ptr<Plugin> make_unsupported_plugin(std::string name);

std::vector<std::unique_ptr<Plugin>> core_plugins()
{
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(make_app_info_plugin());
    plugins.push_back(make_event_plugin());
    plugins.push_back(make_window_plugin());
    plugins.push_back(make_webview_plugin());
    plugins.push_back(make_path_plugin());
    for (const char* name : {"image", "menu", "resources", "tray"})
        plugins.push_back(make_unsupported_plugin(name));
    return plugins;
}

} // namespace till::framework::core_plugins
