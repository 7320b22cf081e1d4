#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "framework/plugins/store/store_registry.hpp"

namespace till::framework::plugins::store {

// Runs one page-script command of the store plugin (`load`, `get_store`, `set`,
// `get`, `has`, `delete`, `clear`, `reset`, `keys`, `values`, `entries`, `length`,
// `reload`, `save`) with its JSON arguments and returns its JSON answer. Throws
// StoreError with the text page script receives. Reading and writing files, it
// belongs off the main thread.
nlohmann::json run_store_command(StoreRegistry& registry, std::string_view command, const nlohmann::json& args);

} // namespace till::framework::plugins::store
