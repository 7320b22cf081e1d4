#include "framework/plugins/opener/system_opener.hpp"

#include <filesystem>

#include <gio/gio.h>

namespace till::framework::plugins::opener {

namespace {

std::optional<std::string> launch(const char* uri)
{
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri, nullptr, &error))
        return std::nullopt;
    std::string message = error ? error->message : "cannot open " + std::string(uri);
    g_clear_error(&error);
    return message;
}

} // namespace

std::optional<std::string> open_with_default_handler(const std::string& url) { return launch(url.c_str()); }

std::optional<std::string> reveal_in_folder(const std::string& path)
{
    const auto folder = std::filesystem::path(path).parent_path();
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (!uri)
        return "cannot show " + path;
    auto result = launch(uri);
    g_free(uri);
    return result;
}

} // namespace till::framework::plugins::opener
