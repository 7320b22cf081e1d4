/*
 * Maps normalised store paths to resource ids and ids to Store objects, all under one mutex. Every
 * store shares one TokenProtector, whose key file lies in the data folder. load must come first:
 * find and store only look up stores that were already loaded.
 */
#include "framework/plugins/store/store_registry.hpp"

#include <string>

#include "framework/plugins/store/private_file.hpp"
#include "framework/plugins/store/store_error.hpp"
#include "framework/plugins/store/store_location.hpp"

namespace till::framework::plugins::store {

StoreRegistry::StoreRegistry(std::filesystem::path data_dir, std::unique_ptr<SecretKeyring> keyring)
    : data_dir_(std::move(data_dir)),
      protector_(std::make_shared<TokenProtector>(data_dir_ / store_key_file_name, std::move(keyring)))
{
}

StoreRegistry::~StoreRegistry() = default;

ResourceId StoreRegistry::load(std::string_view path, StoreOptions options)
{
    // The path is normalised before the lock is taken, so "a/./b.json" and "a/b.json" map to the
    // same id, and a refused path throws without holding the lock.
    auto relative = store_relative_path(path);
    const std::scoped_lock lock(mutex_);
    if (const auto found = ids_by_path_.find(relative); found != ids_by_path_.end()) {
        return found->second;
    }
    // The folder is created before the Store is built, since the Store reads and writes its file
    // inside it.
    ensure_private_dir(data_dir_);
    auto store = std::make_shared<Store>(data_dir_ / relative, std::move(options), protector_);
    // Ids start at 1 and are never reused.
    const ResourceId id = ++last_id_;
    stores_.emplace(id, std::move(store));
    ids_by_path_.emplace(std::move(relative), id);
    return id;
}

std::optional<ResourceId> StoreRegistry::find(std::string_view path) const
{
    const auto relative = store_relative_path(path);
    const std::scoped_lock lock(mutex_);
    if (const auto found = ids_by_path_.find(relative); found != ids_by_path_.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::shared_ptr<Store> StoreRegistry::store(ResourceId id) const
{
    const std::scoped_lock lock(mutex_);
    const auto found = stores_.find(id);
    if (found == stores_.end()) {
        throw StoreError("no store with resource id " + std::to_string(id));
    }
    // The caller gets shared ownership, so the store stays usable after the lock is released.
    return found->second;
}

} // namespace till::framework::plugins::store
