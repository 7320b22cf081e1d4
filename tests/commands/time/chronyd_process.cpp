#include "chronyd_process.hpp"

#include "handles/file_descriptor.hpp"
#include "support/loopback_port.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace till::commands::time::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where Debian's package chrony installs the daemon.
constexpr const char* chronyd_path = "/usr/sbin/chronyd";

// True when a client request to the port gets a server's answer within 200 ms.
bool answers_on(std::uint16_t port)
{
    const handles::FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM, 0));
    const int fd = socket.get();
    const timeval wait{0, 200'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(port);
    std::uint8_t packet[48] = {4 << 3 | 3}; // version 4, client mode
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0
        && ::send(fd, packet, sizeof packet, 0) == sizeof packet)
        answered = ::recv(fd, packet, sizeof packet, 0) == sizeof packet && (packet[0] & 0x7) == 4;
    return answered;
}

std::string user_name()
{
    const passwd* entry = ::getpwuid(::geteuid());
    if (entry == nullptr)
        throw std::runtime_error("this process's user has no name");
    return entry->pw_name;
}

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

ChronydProcess::ChronydProcess()
{
    // Another program may take the free port before chronyd binds it; then try anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (start_on(till::testing::free_loopback_port(SOCK_DGRAM)))
            return;
    }
    const std::string log = contents(folder_.path() / "chronyd.log");
    throw std::runtime_error(std::string(chronyd_path) + " (Debian package chrony) did not serve time:\n" + log);
}

bool ChronydProcess::start_on(std::uint16_t port)
{
    const fs::path config = folder_.path() / "chrony.conf";
    std::ofstream(config) << "port " << port << "\n"
                          << "bindaddress 127.0.0.1\n"
                          << "allow 127.0.0.1\n"
                          << "local stratum 8\n"
                          // No command port and no command socket under /run.
                          << "cmdport 0\n"
                          << "bindcmdaddress /\n"
                          << "pidfile " << (folder_.path() / "chronyd.pid").string() << "\n"
                          << "driftfile " << (folder_.path() / "chronyd.drift").string() << "\n";

    // -d: stay in the foreground, logging to standard error; -x: never adjust the
    // clock; -U with this process's user: no privileges dropped to another user, who
    // could not write the folder.
    std::vector<std::string> argv_storage{chronyd_path, "-f", config.string(), "-d", "-x", "-U", "-u", user_name()};
    std::vector<char*> argv;
    for (auto& argument : argv_storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string log = (folder_.path() / "chronyd.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int status = ::posix_spawn(&pid, chronyd_path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0)
        throw std::runtime_error(std::string("cannot start ") + chronyd_path + " (Debian package chrony)");
    chronyd_ = till::testing::ChildProcess(pid);

    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (chronyd_.has_ended())
            return false;
        if (answers_on(port)) {
            port_ = port;
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    chronyd_.stop();
    return false;
}

} // namespace till::commands::time::testing
