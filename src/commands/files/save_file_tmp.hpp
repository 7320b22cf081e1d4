#pragma once

#include <cstdint>
#include <span>

#include "printer/print_file.hpp"

namespace till::commands::files {

// Writes the buffer to a new file in the user's temporary directory, named by the
// print-file rule, and keeps it there. Prints "File path: " and the file's path on
// standard output first. Throws CommandError: "Failed to write to temp file" when
// the bytes cannot all be written (the partly written file stays), or a text naming
// the reason when the file cannot be created.
void save_file_tmp(std::span<const std::uint8_t> buffer);
void save_file_tmp(std::span<const std::uint8_t> buffer, const printer::PrintFile::Clock& clock);

} // namespace till::commands::files
