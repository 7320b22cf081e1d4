#pragma once

#include <filesystem>

namespace till::framework::plugins::store {

// Moves a file the store cannot use out of its way, beside itself, so that nothing
// in it is lost and a fresh file can take its place: "<name>.damaged-<UTC time>",
// with "-2", "-3"... when that name is taken, readable by the user alone. Returns
// the new path. Throws StoreError when the file cannot be moved; it then stays
// where it is and must not be written over.
std::filesystem::path keep_damaged_file_aside(const std::filesystem::path& file);

} // namespace till::framework::plugins::store
