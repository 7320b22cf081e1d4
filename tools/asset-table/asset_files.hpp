#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace till::asset_table {

struct AssetFile {
    std::string key; // "/" + the path below the root, with "/" separators
    std::string contents;
};

// Every regular file below `root` (symbolic links followed), sorted by key.
// Throws std::runtime_error when `root` is no directory, holds no file, or a file
// cannot be read.
std::vector<AssetFile> collect_asset_files(const std::filesystem::path& root);

} // namespace till::asset_table
