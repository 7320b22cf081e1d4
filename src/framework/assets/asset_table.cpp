/*
 * Looks an asset up by key with one binary search over the table's sorted entries.
 */
#include "framework/assets/asset_table.hpp"

namespace till::framework::assets {

std::optional<StoredAsset> AssetTable::find(std::string_view key) const noexcept
{
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
        [](const StoredAsset& entry, std::string_view wanted) { return entry.key < wanted; });
    // The first key not below the wanted one is a hit only when it is equal.
    if (found == entries_.end() || found->key != key) {
        return std::nullopt;
    }
    return *found;
}

} // namespace till::framework::assets
