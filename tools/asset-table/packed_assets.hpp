#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "asset_files.hpp"

namespace till::asset_table {

struct PackedEntry {
    std::string key;
    std::size_t offset; // of its stream in the blob
    std::size_t size;   // of its stream
};

struct PackedAssets {
    std::vector<std::uint8_t> blob;         // the distinct streams, one after another
    std::vector<PackedEntry> entries;       // in the order of the files given
    std::vector<std::string> script_hashes; // of every ".js" file, in the same order
};

// Compresses each distinct content once (on all processors: quality 11 is slow)
// and points every file with that content at the one stream.
PackedAssets pack_assets(const std::vector<AssetFile>& files);

} // namespace till::asset_table
