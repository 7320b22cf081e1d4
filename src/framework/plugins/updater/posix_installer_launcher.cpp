#include "framework/plugins/updater/installer_launcher.hpp"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/plugins/updater/updater_error.hpp"
#include "handles/file_descriptor.hpp"

extern char** environ;

namespace till::framework::plugins::updater {

namespace {

constexpr const char* installer_file_name = "installer";
constexpr const char* system_shell = "/bin/sh";

std::string system_message(int error) { return std::generic_category().message(error); }

// Removes the staging folder unless the installer was started from it.
class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& root)
    {
        auto pattern = (root / "till-update-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw UpdaterError("could not create a private folder for the installer in " + root.string() + ": "
                + system_message(errno));
        path_ = pattern;
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder()
    {
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }

    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

void write_installer(const std::filesystem::path& file, std::span<const std::uint8_t> installer)
{
    const auto failed = [&file](int error) {
        return UpdaterError("could not write the installer to " + file.string() + ": " + system_message(error));
    };
    handles::FileDescriptor fd(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (fd.get() < 0)
        throw failed(errno);
    for (auto rest = installer; !rest.empty();) {
        const auto written = ::write(fd.get(), rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw failed(errno);
        rest = rest.subspan(static_cast<std::size_t>(written));
    }
    if (::fchmod(fd.get(), S_IRUSR | S_IXUSR) != 0 || ::fsync(fd.get()) != 0)
        throw failed(errno);
    // The file must be closed before it is run, or exec fails with "text file busy";
    // closing can report a late write error.
    if (fd.close() != 0)
        throw failed(errno);
}

class SpawnSettings {
public:
    SpawnSettings()
    {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings()
    {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }

    // Own session, no inherited signal mask or dispositions, standard streams on
    // the null device and no other descriptor of ours.
    int detach()
    {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        int result = 0;
        const auto step = [&result](int r) {
            if (result == 0)
                result = r;
        };
        step(::posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
        step(::posix_spawnattr_setsigmask(&attributes_, &none));
        step(::posix_spawnattr_setsigdefault(&attributes_, &all));
        step(::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
        step(::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
        step(::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0));
        step(::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1));
        return result;
    }

    // The system shell runs the program, as a script when it is not one the system
    // can execute itself (a script without a "#!" line). Its path goes in as the
    // shell's $0, never into the command's text.
    int spawn_through_shell(const std::filesystem::path& program)
    {
        std::string shell = system_shell, name = "sh", option = "-c", command = "exec \"$0\"";
        std::string path = program.string();
        std::vector<char*> arguments{name.data(), option.data(), command.data(), path.data(), nullptr};
        pid_t child = 0;
        return ::posix_spawn(&child, shell.c_str(), &actions_, &attributes_, arguments.data(), environ);
    }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

} // namespace

void launch_installer(std::span<const std::uint8_t> installer, const std::filesystem::path& staging_root)
{
    StagingFolder folder(staging_root);
    const auto file = folder.path() / installer_file_name;
    write_installer(file, installer);

    SpawnSettings settings;
    if (const int error = settings.detach(); error != 0)
        throw UpdaterError("could not start the installer: " + system_message(error));
    if (const int error = settings.spawn_through_shell(file); error != 0)
        throw UpdaterError("could not start the installer: " + system_message(error));
    // The installer runs from the folder: it stays.
    folder.keep();
}

} // namespace till::framework::plugins::updater
