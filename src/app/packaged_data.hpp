#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace till::framework::assets {
class AssetTable;
}

namespace till::app {

// The files of config/ and the front end's asset table, built into the executable.
struct PackagedData {
    std::string_view app_config;                            // app.json
    std::string_view capabilities;                          // capabilities.json
    std::span<const std::string_view> permission_manifests; // permissions/*.json
    std::span<const std::uint8_t> icon_rgba;                // 32 x 32, 8-bit RGBA
    const framework::assets::AssetTable& assets;
    bool developer_tools; // false in a production build: no inspector can be opened
};

// Defined by the generated sources of each executable.
const PackagedData& packaged_data();

} // namespace till::app
