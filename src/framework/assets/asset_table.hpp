#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace till::framework::assets {

// One file of the front end: its application path ("/index.html") and the file
// compressed as one brotli stream. Identical files point at the same stream.
struct StoredAsset {
    std::string_view key;
    std::span<const std::uint8_t> stream;
};

// The front end's files, keyed by application path. It only refers to static data
// (the executable's read-only section), never owns it, and never changes, so it may
// be read from any thread without a lock.
class AssetTable {
public:
    // `entries` must be sorted by key with no key twice: lookups are binary searches.
    constexpr AssetTable(std::span<const StoredAsset> entries, std::span<const std::string_view> script_hashes)
        : entries_(entries),
          script_hashes_(script_hashes)
    {
        const auto out_of_order = std::adjacent_find(
            entries.begin(), entries.end(), [](const StoredAsset& a, const StoredAsset& b) { return a.key >= b.key; });
        if (out_of_order != entries.end()) {
            throw std::invalid_argument("asset keys must be sorted and unique");
        }
    }

    // Safe from any thread.
    std::optional<StoredAsset> find(std::string_view key) const noexcept;

    constexpr std::span<const StoredAsset> entries() const noexcept { return entries_; }
    // "'sha256-<base64 digest>'" of every script file, in key order. They would feed a
    // content-security policy; none is configured, so they are carried and unused.
    constexpr std::span<const std::string_view> script_hashes() const noexcept { return script_hashes_; }

private:
    std::span<const StoredAsset> entries_;
    std::span<const std::string_view> script_hashes_;
};

} // namespace till::framework::assets
