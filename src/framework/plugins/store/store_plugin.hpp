#pragma once

#include <memory>

#include "framework/app/plugin.hpp"

namespace till::framework::plugins::store {

// The key-value store files that every window shares, kept in the application's
// per-user data folder.
std::unique_ptr<Plugin> make_store_plugin();

} // namespace till::framework::plugins::store
