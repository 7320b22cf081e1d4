#pragma once

#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

namespace till::framework::plugins::store {

inline constexpr std::chrono::milliseconds default_auto_save_delay{100};

struct StoreOptions {
    // The values of a store whose file does not exist yet, and of reset().
    nlohmann::json defaults = nlohmann::json::object();
    // Delay after the last change before the file is written; none: only save() writes.
    std::optional<std::chrono::milliseconds> auto_save = default_auto_save_delay;
};

// Reads page script's `options` ({defaults?: object, autoSave?: number | false});
// null or absent gives the defaults. Throws StoreError on a mistyped field.
StoreOptions read_store_options(const nlohmann::json& options);

} // namespace till::framework::plugins::store
