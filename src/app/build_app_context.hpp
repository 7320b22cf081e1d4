#pragma once

#include "app/packaged_data.hpp"
#include "framework/config/app_context.hpp"

namespace till::app {

// Reads the packaged configuration, resolves the permission table and joins them
// with the icon and the asset table. Throws on a fault of that data.
framework::AppContext build_app_context(const PackagedData& data);

} // namespace till::app
