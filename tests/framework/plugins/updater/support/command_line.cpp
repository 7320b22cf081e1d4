/*
 * Shell helpers for tests. They quote a text or path as one single-quoted shell word, run a
 * command line through popen and fail with its captured output, and read or write whole files in
 * binary mode.
 */
#include "support/command_line.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace till::framework::plugins::updater::testing {

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

std::string quoted(const std::filesystem::path& path) { return quoted(path.string()); }

void run_command(const std::string& command_line)
{
    // Standard error joins the captured output so a failure message shows it. Input comes from
    // /dev/null, so a command that asks for input reads end of file instead of waiting.
    FILE* pipe = ::popen((command_line + " 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run: " + command_line);
    std::string output;
    char buffer[4096];
    // Reads everything the command prints; the output is used only in the failure message.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // pclose gives the shell's exit status, and any non-zero status counts as a failure.
    if (::pclose(pipe) != 0)
        throw std::runtime_error("command failed: " + command_line + "\n" + output);
}

std::string read_file(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& file, const std::string& contents)
{
    std::ofstream out(file, std::ios::binary);
    out << contents;
    // Flushing before the check makes a write error show here instead of being lost when the
    // stream closes.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace till::framework::plugins::updater::testing
