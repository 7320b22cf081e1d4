#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "handles/file_descriptor.hpp"

namespace till::printer {

// A file newly created in the user's temporary directory, named by the decimal
// sub-second nanoseconds of the clock, with no extension. It never replaces a file
// that exists: while the name is taken the clock is read again. The file is closed
// when this object goes; it is never deleted here.
class PrintFile {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Throws std::system_error when the file cannot be created.
    static PrintFile create(const Clock& clock = std::chrono::system_clock::now);
    static PrintFile create_in(const std::filesystem::path& dir, const Clock& clock = std::chrono::system_clock::now);

    const std::filesystem::path& path() const { return path_; }
    std::string name() const { return path_.filename().string(); }

    // Writes every byte; false on the first failed write.
    bool write_all(std::span<const std::uint8_t> bytes);
    // Flushes and closes; false when the system reports a failure. Safe to call twice.
    bool close();

private:
    PrintFile(std::filesystem::path path, handles::FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) { }

    std::filesystem::path path_;
    handles::FileDescriptor fd_;
};

// The name rule alone: nanoseconds within the second, decimal, "0" for zero.
std::string print_file_name(std::chrono::system_clock::time_point now);

} // namespace till::printer
