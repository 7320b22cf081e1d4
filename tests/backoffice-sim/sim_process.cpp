/*
 * Starts the simulator as a child process through posix_spawn and connects one of its output
 * streams to a close-on-exec pipe. SimProcess puts "--port 0" in front of the arguments, reads the
 * first line the child prints on stdout and parses it as the port. run_sim_to_end reads the
 * child's stderr until end of file and then waits for the exit code. Both paths share Pipe and
 * spawn_sim, and spawn_sim closes the parent's write end, so a read reaches end of file once the
 * child's copy is closed.
 */
#include "sim_process.hpp"

#include <array>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include "handles/file_descriptor.hpp"

extern char** environ;

namespace till::backoffice_sim::testing {

namespace {

// Both ends are close-on-exec, so the child inherits only the descriptor that the dup2 file action
// places on fd 1 or 2, because dup2 clears that flag on its target.
struct Pipe {
    till::handles::FileDescriptor read_end;
    till::handles::FileDescriptor write_end;
    Pipe()
    {
        std::array<int, 2> ends{};
        if (pipe2(ends.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read_end.reset(ends[0]);
        write_end.reset(ends[1]);
    }
};

// Starts the program with `target_fd` (1 or 2) writing into `output`.
till::testing::ChildProcess spawn_sim(const std::vector<std::string>& arguments, Pipe& output, int target_fd)
{
    std::vector<std::string> words{BACKOFFICE_SIM_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With stdin on /dev/null, a read from stdin in the child sees end of file at once instead of
    // waiting on the test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.write_end.get(), target_fd);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so BACKOFFICE_SIM_PROGRAM must name the program by its
    // path.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The actions are destroyed before the result is checked, so they are released on both the
    // success and the failure path.
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start " + words.front());
    }
    // Until the parent drops its write end, the pipe always has a writer, and reads of the read
    // end would never return end of file.
    output.write_end.reset();
    return till::testing::ChildProcess(pid);
}

// Reads one byte at a time, so nothing after the newline is taken from the pipe. Each byte gets
// its own timeout, so the whole line can take longer than timeout_ms. A timeout, end of file and a
// read error all throw. The returned line has no trailing newline.
std::string read_line_within(int fd, int timeout_ms)
{
    std::string line;
    char c = 0;
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) <= 0 || ::read(fd, &c, 1) != 1) {
            throw std::runtime_error("the simulator printed no port");
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

} // namespace

SimProcess::SimProcess(std::vector<std::string> arguments)
{
    Pipe output;
    // For example, {"--round-seconds", "3"} becomes {"--port", "0", "--round-seconds", "3"}.
    arguments.insert(arguments.begin(), {"--port", "0"});
    sim_ = spawn_sim(arguments, output, STDOUT_FILENO);
    // std::stoi throws if the first line is not a number. The line must arrive within ten seconds.
    port_ = std::stoi(read_line_within(output.read_end.get(), 10'000));
}

ProcessOutcome run_sim_to_end(const std::vector<std::string>& arguments)
{
    Pipe errors;
    auto sim = spawn_sim(arguments, errors, STDERR_FILENO);
    ProcessOutcome outcome;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    // The loop stops at end of file, which comes once every copy of the child's stderr is closed,
    // or on a read error.
    while ((count = ::read(errors.read_end.get(), buffer.data(), buffer.size())) > 0) {
        outcome.standard_error.append(buffer.data(), static_cast<std::size_t>(count));
    }
    // The wait comes only after stderr is drained, so the child cannot block on a full pipe while
    // the parent waits for it.
    outcome.exit_code = sim.wait();
    return outcome;
}

} // namespace till::backoffice_sim::testing
