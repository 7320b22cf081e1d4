/*
 * Converts a path's native bytes to displayable UTF-8 through g_utf8_make_valid, returning an
 * owned copy.
 */
#include "commands/files/path_text.hpp"

#include "handles/glib_handles.hpp"

namespace till::commands::files {

std::string path_text(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    const handles::GlibString valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return valid.get();
}

} // namespace till::commands::files
