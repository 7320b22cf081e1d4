#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "framework/plugins/store/token_protector.hpp"

namespace till::framework::plugins::store {

// The store file: one JSON object of the stored keys. The keys that hold secrets
// (`access_token`) are kept sealed by the protector; every other value is plain JSON.

// The stored values, opened; nothing when the file does not exist. A sealed value
// that no key of this user at hand opens is left out. Throws DamagedFileError when
// the file cannot be read or is not what the store writes; StoreError for faults of
// the process (out of descriptors or memory, the keys cannot be looked up).
std::optional<nlohmann::json> read_store_file(const std::filesystem::path& file, const TokenProtector& protector);

// Replaces the file as a whole (see replace_private_file).
void write_store_file(const std::filesystem::path& file, const nlohmann::json& values, const TokenProtector& protector);

} // namespace till::framework::plugins::store
