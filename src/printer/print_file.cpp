/*
 * Creates print files with exclusive creation under a name taken from the clock, and tries a new
 * name whenever one is taken. The owned descriptor then takes writes until all bytes are in, and
 * close releases it.
 */
#include "printer/print_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace till::printer {

std::string print_file_name(std::chrono::system_clock::time_point now)
{
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
    // Example: 12.345678901 s after the epoch leaves 345678901 ns, so the name is "345678901".
    // Names range from "0" to "999999999".
    const auto in_second = since_epoch - std::chrono::floor<std::chrono::seconds>(since_epoch);
    return std::to_string(in_second.count());
}

PrintFile PrintFile::create(const Clock& clock) { return create_in(std::filesystem::temp_directory_path(), clock); }

PrintFile PrintFile::create_in(const std::filesystem::path& dir, const Clock& clock)
{
    // Each try reads the clock again. Only a clash with an existing name retries; any other error
    // is thrown.
    for (;;) {
        auto path = dir / print_file_name(clock());
        // O_EXCL: a name in use (a job in flight, a file left by a failed one) is never reused.
        handles::FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd)
            return PrintFile(std::move(path), std::move(fd));
        // Taken before building the message, whose allocation may change errno.
        const int error = errno;
        if (error != EEXIST)
            throw std::system_error(error, std::generic_category(), "cannot create " + path.string());
    }
}

bool PrintFile::write_all(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than asked for, and the rest goes on the next turn. On EINTR
        // the same bytes are tried again.
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool PrintFile::close() { return fd_.close() == 0; }

} // namespace till::printer
