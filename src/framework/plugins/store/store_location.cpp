/*
 * Works out where store files live and which page-given paths may name one. app_data_dir follows
 * the XDG rule and ignores variables that are unset or relative. store_relative_path checks a path
 * in order (empty, NUL, rooted, "..", no file name, key file, web view data) and returns its
 * lexically normal form, which the registry uses as the store's identity.
 */
#include "framework/plugins/store/store_location.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/config/web_view_data_folder.hpp"
#include "framework/plugins/store/store_error.hpp"

namespace till::framework::plugins::store {
namespace {

// Gives an empty path for an unset or relative value, so the caller moves on to the next choice.
std::filesystem::path absolute_from_env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path{};
}

StoreError refused(std::string_view path, std::string_view why)
{
    return StoreError("store path not allowed: \"" + std::string(path) + "\" " + std::string(why));
}

} // namespace

std::filesystem::path app_data_dir(std::string_view identifier)
{
    // For example, XDG_DATA_HOME=/home/u/.data with identifier "app" gives /home/u/.data/app.
    if (auto xdg = absolute_from_env("XDG_DATA_HOME"); !xdg.empty()) {
        return xdg / identifier;
    }
    if (auto home = absolute_from_env("HOME"); !home.empty()) {
        return home / ".local" / "share" / identifier;
    }
    throw StoreError("the application's data folder is unknown: neither XDG_DATA_HOME nor HOME is set");
}

std::filesystem::path store_relative_path(std::string_view path)
{
    if (path.empty()) {
        throw refused(path, "(it is empty)");
    }
    if (path.find('\0') != std::string_view::npos) {
        throw refused(path, "(it holds a NUL character)");
    }
    const std::filesystem::path given(path);
    if (given.has_root_path()) {
        throw refused(path, "(it must be relative to the application's data folder)");
    }
    // Checked on the raw parts before normalising, so "a/../b" is refused even though it would
    // fold to "b".
    if (std::ranges::any_of(given, [](const auto& part) { return part == ".."; })) {
        throw refused(path, "(it must not climb out of the application's data folder)");
    }
    // For example, "./notes/../x" never gets here, while "./settings.json" becomes
    // "settings.json". "dir/" keeps an empty file name and is refused below.
    auto normal = given.lexically_normal();
    if (normal.empty() || normal == "." || !normal.has_filename()) {
        throw refused(path, "(it names no file)");
    }
    if (normal == store_key_file_name) {
        throw refused(path, "(it is the store's key file)");
    }
    // Only the first part is compared, so a folder of that name further down the path is allowed.
    if (*normal.begin() == web_view_data_folder) {
        throw refused(path, "(it is in the web view's own data)");
    }
    return normal;
}

} // namespace till::framework::plugins::store
