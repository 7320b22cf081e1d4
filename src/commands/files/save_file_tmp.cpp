#include "commands/files/save_file_tmp.hpp"

#include <iostream>
#include <system_error>

#include "commands/command_error.hpp"
#include "commands/files/path_text.hpp"

namespace till::commands::files {

void save_file_tmp(std::span<const std::uint8_t> buffer) { save_file_tmp(buffer, std::chrono::system_clock::now); }

void save_file_tmp(std::span<const std::uint8_t> buffer, const printer::PrintFile::Clock& clock)
{
    std::error_code no_directory;
    const auto directory = std::filesystem::temp_directory_path(no_directory);
    if (no_directory)
        throw CommandError("Failed to create temp file: no temporary directory (" + no_directory.message() + ")");
    auto file = [&] {
        try {
            return printer::PrintFile::create_in(directory, clock);
        } catch (const std::system_error& error) {
            throw CommandError(std::string("Failed to create temp file: ") + error.what());
        }
    }();
    // Flushed at once: the host keeps running and stdout may be a pipe.
    std::cout << "File path: " << path_text(file.path()) << '\n' << std::flush;
    // A failed close can lose written bytes as well, so it counts as a failed write.
    const bool written = file.write_all(buffer);
    if (!file.close() || !written)
        throw CommandError("Failed to write to temp file");
}

} // namespace till::commands::files
