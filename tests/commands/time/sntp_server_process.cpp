/*
 * Starts the test SNTP server as a child process with --port 0 plus the caller's arguments. The
 * parent learns the chosen port from the first line the server writes to standard output, which is
 * the write end of a pipe. The parent reads that line from the read end and then closes it; only
 * the ChildProcess member is kept.
 */
#include "sntp_server_process.hpp"

#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <unistd.h>

#include "handles/file_descriptor.hpp"

extern char** environ;

namespace till::commands::time::testing {

namespace {

// Reads the first line the server prints: its port, once it is ready.
std::string read_line(int fd)
{
    std::string line;
    char c = 0;
    // The 16-character cap stops a server that never writes a newline from making this loop run on
    // without end. Each wait for the next byte lasts at most 5000 ms.
    while (line.size() < 16) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 5000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

} // namespace

SntpServerProcess::SntpServerProcess(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv_storage{TILL_SNTP_SERVER_PATH, "--port", "0"};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        throw std::runtime_error("pipe failed");
    handles::FileDescriptor read_end(pipe_fds[0]);
    handles::FileDescriptor write_end(pipe_fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, read_end.get());
    pid_t pid = -1;
    const int status = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // After this close the child holds the only write end. If the server exits before printing,
    // read returns 0 and the loop stops at once instead of waiting out the poll.
    write_end.reset();
    if (status != 0)
        throw std::runtime_error("cannot start " + argv_storage[0]);
    // The member holds the child before anything below can throw, and members already built are
    // destroyed when a constructor throws.
    server_ = till::testing::ChildProcess(pid);
    const std::string line = read_line(read_end.get());
    read_end.reset();
    try {
        port_ = static_cast<std::uint16_t>(std::stoul(line));
    } catch (const std::logic_error&) {
        throw std::runtime_error("the SNTP server did not report its port");
    }
}

} // namespace till::commands::time::testing
