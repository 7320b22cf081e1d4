#pragma once

#include <filesystem>
#include <string_view>

namespace till::framework::plugins::store {

// The application's per-user data folder: $XDG_DATA_HOME/<identifier>, or
// $HOME/.local/share/<identifier> when XDG_DATA_HOME is unset or not absolute.
// Throws StoreError when neither variable gives an absolute folder.
std::filesystem::path app_data_dir(std::string_view identifier);

// The key file the store keeps its key in, inside the data folder, where no Secret
// Service keeps it.
inline constexpr std::string_view store_key_file_name = "store.key";

// Page script's store path, normalised and relative to the data folder. Throws
// StoreError for a path that could leave the folder (absolute, or with a ".."
// part), names no file, names the key file, or lies in the web view's own data
// (web_view_data_folder), which a store file would set aside or overwrite.
std::filesystem::path store_relative_path(std::string_view path);

} // namespace till::framework::plugins::store
