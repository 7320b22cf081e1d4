#include "framework/plugins/store/private_file.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/plugins/store/store_error.hpp"
#include "handles/file_descriptor.hpp"

namespace till::framework::plugins::store {
namespace {

constexpr mode_t private_file_mode = 0600;
constexpr mode_t private_dir_mode = 0700;

[[noreturn]] void fail(std::string_view action, const std::filesystem::path& path, int error)
{
    throw StoreError(std::string(action) + " " + path.string() + ": " + std::strerror(error));
}

// Running short of descriptors or memory is the process's fault and passes; any
// other reason to fail a read lies with the file itself.
[[noreturn]] void fail_reading(const std::filesystem::path& path, int error)
{
    const std::string text = "cannot read " + path.string() + ": " + std::strerror(error);
    if (error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS) {
        throw StoreError(text);
    }
    throw DamagedFileError(text);
}

void write_all(int fd, std::string_view contents, const std::filesystem::path& path)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write", path, errno);
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

void sync_dir(const std::filesystem::path& dir)
{
    const handles::FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

// The temporary files of replace_private_file are named this and six characters more.
std::string temporary_prefix(const std::filesystem::path& file) { return "." + file.filename().string() + "."; }
constexpr std::size_t temporary_suffix_length = 6;

bool is_temporary_name(std::string_view name, std::string_view prefix)
{
    // mkostemp fills in letters and digits only.
    return name.size() == prefix.size() + temporary_suffix_length && name.starts_with(prefix)
        && std::ranges::all_of(
            name.substr(prefix.size()), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Creates the folder and any missing parents, each with mode 0700; those already
// there are left as they are.
void create_missing_dirs(const std::filesystem::path& dir)
{
    if (dir.empty()) {
        return;
    }
    struct stat info { };
    if (::stat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            fail("cannot use", dir, ENOTDIR);
        }
        return;
    }
    create_missing_dirs(dir.parent_path());
    if (::mkdir(dir.c_str(), private_dir_mode) != 0 && errno != EEXIST) {
        fail("cannot create the folder", dir, errno);
    }
}

} // namespace

std::optional<std::string> read_private_file(const std::filesystem::path& file)
{
    // O_NONBLOCK: a FIFO put in the file's place must not hold the reader forever.
    const handles::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        fail_reading(file, errno);
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0) {
        fail_reading(file, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw DamagedFileError("cannot read " + file.string() + ": it is not a regular file");
    }
    std::string contents;
    std::vector<char> chunk(64 * 1024);
    while (true) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail_reading(file, errno);
        }
        if (got == 0) {
            return contents;
        }
        contents.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

void replace_private_file(const std::filesystem::path& file, std::string_view contents)
{
    ensure_private_dir(file.parent_path());
    std::string temp_name = (file.parent_path() / (temporary_prefix(file) + "XXXXXX")).string();
    handles::FileDescriptor fd(::mkostemp(temp_name.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        fail("cannot create a temporary file beside", file, errno);
    }
    const std::filesystem::path temp(temp_name);
    try {
        if (::fchmod(fd.get(), private_file_mode) != 0) {
            fail("cannot set the mode of", temp, errno);
        }
        write_all(fd.get(), contents, temp);
        if (::fsync(fd.get()) != 0) {
            fail("cannot flush", temp, errno);
        }
        if (fd.close() != 0) {
            fail("cannot close", temp, errno);
        }
        if (::rename(temp.c_str(), file.c_str()) != 0) {
            fail("cannot replace", file, errno);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    sync_dir(file.parent_path());
}

void remove_leftover_temporaries(const std::filesystem::path& file)
{
    // Best effort: a leftover that cannot be listed or removed costs disk space, not
    // data, and must not stop the store from loading.
    const auto prefix = temporary_prefix(file);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(file.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const auto name = entry->path().filename().string();
        if (is_temporary_name(name, prefix) && entry->is_regular_file(error)) {
            std::filesystem::remove(entry->path(), error);
        }
    }
}

bool create_private_file(const std::filesystem::path& file, std::string_view contents)
{
    ensure_private_dir(file.parent_path());
    handles::FileDescriptor fd(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, private_file_mode));
    if (fd.get() < 0) {
        if (errno == EEXIST) {
            return false;
        }
        fail("cannot create", file, errno);
    }
    try {
        write_all(fd.get(), contents, file);
        if (::fsync(fd.get()) != 0 || fd.close() != 0) {
            fail("cannot flush", file, errno);
        }
    } catch (...) {
        ::unlink(file.c_str());
        throw;
    }
    sync_dir(file.parent_path());
    return true;
}

bool move_private_file(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        fail("cannot move " + from.string() + " to", to, errno);
    }
    struct stat info { };
    if (::lstat(to.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        // Whatever lay there is kept as it is, but for the user alone; a symbolic link
        // has no mode of its own and is left alone.
        const mode_t mode = S_ISDIR(info.st_mode) ? private_dir_mode : private_file_mode;
        if (::fchmodat(AT_FDCWD, to.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) {
            fail("cannot set the mode of", to, errno);
        }
    }
    sync_dir(to.parent_path());
    return true;
}

void ensure_private_dir(const std::filesystem::path& dir)
{
    create_missing_dirs(dir);
    struct stat info { };
    if (::stat(dir.c_str(), &info) != 0) {
        fail("cannot use the folder", dir, errno);
    }
    // Others may have made the folder first (the web view keeps its profile in the
    // same one) with the usual mode 0755.
    if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), info.st_mode & private_dir_mode) != 0) {
        fail("cannot make private the folder", dir, errno);
    }
}

} // namespace till::framework::plugins::store
