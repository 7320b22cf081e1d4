#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "framework/config/app_context.hpp"
#include "framework/config/permissions.hpp"

namespace till::framework {

// The readers of the packaged configuration files. Each throws std::runtime_error
// (or nlohmann::json::exception) naming what it could not read.

AppConfig read_app_config(const nlohmann::json& document);
PackageInfo read_package_info(const nlohmann::json& document);
PermissionManifest read_permission_manifest(const nlohmann::json& document);

// Expands the capabilities (window patterns and permission references) through the
// manifests into one grant per command. A permission reference that carries
// allow/deny entries gives every command it grants a URL scope of its own.
PermissionTable resolve_permissions(const nlohmann::json& capabilities, std::vector<PermissionManifest> manifests);

} // namespace till::framework
