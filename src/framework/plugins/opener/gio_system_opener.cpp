/*
 * Opens a URI with the desktop's default application through GIO: either the given address, or the
 * folder holding a file, turned into a file URI. Each function returns nullopt on success and an
 * error text otherwise.
 */
#include "framework/plugins/opener/system_opener.hpp"

#include <filesystem>

#include <gio/gio.h>

#include "handles/glib_handles.hpp"

namespace till::framework::plugins::opener {

namespace {

std::optional<std::string> launch(const char* uri)
{
    handles::GlibError error;
    if (g_app_info_launch_default_for_uri(uri, nullptr, error.out()))
        return std::nullopt;
    // GIO's own message is used when it filled in an error, and a generic text naming the URI when
    // it did not.
    return error ? error->message : "cannot open " + std::string(uri);
}

} // namespace

std::optional<std::string> open_with_default_handler(const std::string& url) { return launch(url.c_str()); }

std::optional<std::string> reveal_in_folder(const std::string& path)
{
    // "/a/b.txt" gives "/a": the folder itself is opened, and the file is not selected in it.
    const auto folder = std::filesystem::path(path).parent_path();
    // A null result, for instance for a relative path, becomes the "cannot show" text.
    const handles::GlibString uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
    if (!uri)
        return "cannot show " + path;
    return launch(uri.get());
}

} // namespace till::framework::plugins::opener
