#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace till::framework::plugins::store {

// The file system calls of the store, each readable only by the user.
// Every function throws StoreError naming the path and the system's reason.

// The whole file, or nothing when it does not exist. Symbolic links are not followed.
// Throws DamagedFileError when the file is there but cannot be read (not a regular
// file, no permission, an I/O error), StoreError when the process is short of
// resources to read it.
std::optional<std::string> read_private_file(const std::filesystem::path& file);

// Writes a temporary file beside the target, flushes it to disk and renames it over
// the target, so that a crash leaves either the old file or the new one.
void replace_private_file(const std::filesystem::path& file, std::string_view contents);

// Removes the temporary files that writers of the file killed in the middle of
// replace_private_file left beside it. Only for a file no writer of this process
// is replacing.
void remove_leftover_temporaries(const std::filesystem::path& file);

// Creates the file only if it does not exist; false when another writer was first.
bool create_private_file(const std::filesystem::path& file, std::string_view contents);

// Renames `from` to `to` unless `to` exists (then false), and leaves the moved
// file readable by the user alone.
bool move_private_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and any missing parents; the ones created get mode 0700, and
// the folder itself loses any access of group and others it had.
void ensure_private_dir(const std::filesystem::path& dir);

} // namespace till::framework::plugins::store
