/*
 * Turns the packaged data into an AppContext. It parses the app configuration JSON for the config
 * and package info, checks and copies the window icon, and records the asset table, adding its
 * script hashes to the security config. It then parses each permission manifest and resolves them
 * against the capabilities document. A malformed JSON text or a wrongly sized icon throws.
 */
#include "app/build_app_context.hpp"

#include <stdexcept>

#include "framework/assets/asset_table.hpp"
#include "framework/config/packaged_config.hpp"

namespace till::app {

framework::AppContext build_app_context(const PackagedData& data)
{
    const auto document = nlohmann::json::parse(data.app_config);
    framework::AppContext context;
    context.config = framework::read_app_config(document);
    context.package = framework::read_package_info(document);

    constexpr int icon_side = 32;
    // The icon must be exactly 32 × 32 × 4 = 4096 bytes; a buffer of any other length throws.
    if (data.icon_rgba.size() != icon_side * icon_side * 4)
        throw std::runtime_error("the window icon must be 32 x 32 RGBA");
    context.icon = {.width = icon_side, .height = icon_side, .rgba = {data.icon_rgba.begin(), data.icon_rgba.end()}};

    // Only the address is kept, so data.assets must outlive the returned context.
    context.assets = &data.assets;
    context.developer_tools = data.developer_tools;
    for (auto hash : data.assets.script_hashes())
        context.config.security.script_hashes.emplace_back(hash);

    std::vector<framework::PermissionManifest> manifests;
    for (auto text : data.permission_manifests)
        manifests.push_back(framework::read_permission_manifest(nlohmann::json::parse(text)));
    context.permissions
        = framework::resolve_permissions(nlohmann::json::parse(data.capabilities), std::move(manifests));
    return context;
}

} // namespace till::app
