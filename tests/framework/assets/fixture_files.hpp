#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace till::framework::assets::testing {

// The application paths of every file of a tree that a table under test was packed from.
inline std::vector<std::string> tree_keys(const std::filesystem::path& root)
{
    std::vector<std::string> keys;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) {
            keys.push_back("/" + item.path().lexically_relative(root).generic_string());
        }
    }
    std::ranges::sort(keys);
    return keys;
}

// The bytes of one file of such a tree.
inline std::vector<std::uint8_t> fixture_file(const std::filesystem::path& root, std::string_view key)
{
    std::ifstream in(root / std::filesystem::path(key.substr(1)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace till::framework::assets::testing
