/*
 * Walks a directory tree and loads each regular file into memory as a key and contents pair. Keys
 * are relative to the root, with forward slashes and a leading slash, so root/css/app.css becomes
 * "/css/app.css". The result is sorted by key, so the output does not depend on the directory
 * iteration order.
 */
#include "asset_files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace till::asset_table {

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path)
{
    // Binary mode keeps the bytes unchanged, with no line-ending conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path.string());
    }
    std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only bad() marks a read error here, since reaching the end of the file is expected.
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return contents;
}

} // namespace

std::vector<AssetFile> collect_asset_files(const fs::path& root)
{
    if (!fs::is_directory(root)) {
        throw std::runtime_error(root.string() + " is not a directory");
    }
    std::vector<AssetFile> files;
    // follow_directory_symlink descends into linked directories. is_regular_file follows links, so
    // a link to a file is loaded as that file under the link's own path.
    for (const auto& item : fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink)) {
        if (!item.is_regular_file()) {
            continue;
        }
        files.push_back({"/" + item.path().lexically_relative(root).generic_string(), read_file(item.path())});
    }
    if (files.empty()) {
        throw std::runtime_error("no files under " + root.string());
    }
    // Sorts by key alone.
    std::ranges::sort(files, {}, &AssetFile::key);
    return files;
}

} // namespace till::asset_table
