#pragma once

#include <filesystem>
#include <string>

namespace till::commands::files {

// A path as UTF-8 text for people to read: bytes that are not valid UTF-8 each show
// as U+FFFD, since a file name on this system is any string of bytes.
std::string path_text(const std::filesystem::path& path);

} // namespace till::commands::files
