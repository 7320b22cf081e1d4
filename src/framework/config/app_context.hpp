#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/config/permissions.hpp"
#include "framework/config/semantic_version.hpp"

namespace till::framework::assets {
class AssetTable;
}

namespace till::framework {

struct WindowConfig {
    std::string label;
    std::string url = "index.html"; // an application path, loaded from the asset table
    std::string title;
    int width = 800;
    int height = 600;
    std::optional<int> x, y; // placed by the system when absent
    // Page script gives x, y, width and height in physical pixels, as the monitor list
    // has them; the packaged configuration's windows are in logical pixels.
    bool physical_pixels = false;
    std::optional<std::string> parent; // label of the window this one belongs to
    bool create = true;
    bool resizable = true;
    bool fullscreen = false;
    bool focus = true;
    bool visible = true;
    bool decorations = true;
};

struct SecuritySettings {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    bool freeze_prototype = false;
    std::vector<std::string> script_hashes; // carried with the assets; unused without a policy
};

struct BuildSettings {
    std::string frontend_dist;
    std::string dev_url;
    std::vector<std::string> icons;
};

struct AppConfig {
    std::string identifier;
    std::string product_name;
    SemanticVersion version;
    std::vector<WindowConfig> windows;
    SecuritySettings security;
    std::map<std::string, nlohmann::json> plugins; // plugin name -> its settings
    BuildSettings build;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string project_name; // the CMake project that builds the program ("crateName" in app.json)
};

// 8-bit RGBA, rows from the top.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Everything the framework needs to know about the application, built once before
// the event loop starts and only read afterwards, from any thread.
struct AppContext {
    AppConfig config;
    PackageInfo package;
    WindowIcon icon;
    const assets::AssetTable* assets = nullptr; // static data of the executable
    PermissionTable permissions;
    // Whether page script may open a web view's inspector; off, nothing turns WebKit's
    // developer extras on, as in a build without developer tools.
    bool developer_tools = false;
};

} // namespace till::framework
