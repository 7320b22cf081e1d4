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
    const auto in_second = since_epoch - std::chrono::floor<std::chrono::seconds>(since_epoch);
    return std::to_string(in_second.count());
}

PrintFile PrintFile::create(const Clock& clock)
{
    return create_in(std::filesystem::temp_directory_path(), clock);
}

PrintFile PrintFile::create_in(const std::filesystem::path& dir, const Clock& clock)
{
    for (;;) {
        auto path = dir / print_file_name(clock());
        // O_EXCL: a name in use (a job in flight, a file left by a failed one) is never reused.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return PrintFile(std::move(path), fd);
        // Taken before building the message, whose allocation may change errno.
        const int error = errno;
        if (error != EEXIST)
            throw std::system_error(error, std::generic_category(), "cannot create " + path.string());
    }
}

PrintFile::PrintFile(PrintFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

PrintFile& PrintFile::operator=(PrintFile&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

PrintFile::~PrintFile() { close(); }

bool PrintFile::write_all(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool PrintFile::close()
{
    if (fd_ < 0)
        return true;
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

} // namespace till::printer
