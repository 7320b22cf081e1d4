#pragma once

#include <filesystem>
#include <string>

#include "packed_assets.hpp"

namespace till::asset_table {

struct TableNames {
    std::string library;  // names the blob's symbol and the generated files
    std::string function; // the accessor, declared in namespace till::framework
};

// Writes <library>.blob (the streams), <library>.S (which pulls the blob into the
// read-only data with .incbin), <library>.cpp (the index) and include/<function>.hpp
// into `directory`. Throws std::runtime_error when a file cannot be written.
void write_table_sources(const PackedAssets& packed, const TableNames& names, const std::filesystem::path& directory);

} // namespace till::asset_table
