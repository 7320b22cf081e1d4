#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "framework/plugins/store/secret_keyring.hpp"
#include "framework/plugins/store/store.hpp"
#include "framework/plugins/store/store_options.hpp"
#include "framework/plugins/store/token_protector.hpp"

namespace till::framework::plugins::store {

using ResourceId = std::uint32_t;

// The stores of the application, one per file, named for page script by resource
// ids. Every window of the process shares the one registry, so a path loaded twice
// gives the same store. Safe to use from any thread.
class StoreRegistry {
public:
    // Store files live in data_dir (see app_data_dir), created 0700 when needed; the
    // key their secrets are sealed under in the keyring, else in a key file there.
    StoreRegistry(std::filesystem::path data_dir, std::unique_ptr<SecretKeyring> keyring);
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;
    ~StoreRegistry();

    // The store of the path, read from its file on the first load; a later load of
    // the same path returns the same id and leaves its options as they were.
    // A damaged file is kept aside and the store starts with its defaults (see
    // Store). Throws StoreError for a refused path or a fault of the process.
    ResourceId load(std::string_view path, StoreOptions options);

    // The id of a store already loaded from the path, if any.
    std::optional<ResourceId> find(std::string_view path) const;

    // Throws StoreError for an id that names no store.
    std::shared_ptr<Store> store(ResourceId id) const;

private:
    const std::filesystem::path data_dir_;
    const std::shared_ptr<const TokenProtector> protector_;
    mutable std::mutex mutex_;
    ResourceId last_id_ = 0;
    std::map<std::filesystem::path, ResourceId> ids_by_path_;
    std::map<ResourceId, std::shared_ptr<Store>> stores_;
};

} // namespace till::framework::plugins::store
