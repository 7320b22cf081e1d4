#pragma once

#include <filesystem>
#include <string>

namespace till::framework::plugins::updater::testing {

// Single-quoted for the shell.
std::string quoted(const std::string& text);
std::string quoted(const std::filesystem::path& path);

// Runs a shell command line; throws with its output when it fails.
void run_command(const std::string& command_line);

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& contents);

} // namespace till::framework::plugins::updater::testing
