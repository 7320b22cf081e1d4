#include "commands/files/path_text.hpp"

#include <glib.h>
#include <memory>

namespace till::commands::files {

std::string path_text(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    const std::unique_ptr<gchar, decltype(&g_free)> valid(
        g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())), &g_free);
    return valid.get();
}

} // namespace till::commands::files
