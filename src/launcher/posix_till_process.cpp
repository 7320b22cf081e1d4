/*
 * Runs one till as a child process. The constructor opens a pipe, leaves only its write end open
 * across exec, names that descriptor in the environment, and spawns the executable. wait_for_start
 * polls the read end for one byte until a deadline. wait and stop reap the child and keep its exit
 * code, so later calls and the destructor do not wait twice.
 */
#include "launcher/till_process.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace till::launcher {

namespace {

// How long stop lets a till end after SIGTERM before it sends SIGKILL.
constexpr auto grace_period = std::chrono::seconds{10};

std::runtime_error failure(const std::string& what, int error)
{
    return std::runtime_error(what + ": " + std::generic_category().message(error));
}

// This process's environment with `changes` over it, as exec takes it.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // The name is the text before '='; any entry whose name is overridden is dropped, so each
        // name appears once in the result.
        if (!changes.contains(std::string(text.substr(0, text.find('=')))))
            result.emplace_back(text);
    }
    for (const auto& [name, value] : changes)
        result.push_back(name + "=" + value);
    return result;
}

// A till ended by a signal maps above 128: SIGTERM (15) gives 143.
int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

} // namespace

TillProcess::TillProcess(const std::filesystem::path& executable, const std::map<std::string, std::string>& environment)
{
    int ends[2];
    // Both ends start close-on-exec, so neither leaks into the child by default.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw failure("could not make the start report's pipe", errno);
    report_ = handles::FileDescriptor(ends[0]);
    handles::FileDescriptor writer(ends[1]);
    // The till's end alone stays open across exec; nothing else of ours is started
    // meanwhile, this process having one thread.
    if (::fcntl(writer.get(), F_SETFD, 0) != 0)
        throw failure("could not hand the start report's pipe to the till", errno);

    auto changes = environment;
    // Tells the till the number of the write end it inherits.
    changes["ORVANE_READY_FD"] = std::to_string(writer.get());
    auto texts = merged_environment(changes);
    std::vector<char*> env;
    for (auto& text : texts)
        env.push_back(text.data());
    env.push_back(nullptr);
    std::string path = executable.string();
    std::vector<char*> arguments{path.data(), nullptr};
    // posix_spawn returns its error number instead of setting errno, so that number is what gets
    // reported.
    if (const int error = ::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, arguments.data(), env.data());
        error != 0)
        throw failure("could not start " + path, error);
}

TillProcess::~TillProcess()
{
    if (!waited_)
        stop();
}

StartOutcome TillProcess::wait_for_start(std::chrono::milliseconds bound)
{
    // A fixed deadline keeps retries after EINTR from stretching the bound.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The duration cast truncates, so less than a millisecond left counts as timed out.
        if (left.count() <= 0)
            return StartOutcome::timed_out;
        pollfd report{report_.get(), POLLIN, 0};
        const int ready = ::poll(&report, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw failure("could not wait for the till's start report", errno);
        if (ready == 0)
            return StartOutcome::timed_out;
        char byte = 0;
        const auto got = ::read(report_.get(), &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        report_.close();
        // Only one byte read counts as a report. End of file, where no writer is left, or a read
        // error counts as ended.
        return got == 1 ? StartOutcome::started : StartOutcome::ended;
    }
}

int TillProcess::wait()
{
    while (!waited_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            throw failure("could not wait for the till", errno);
        // Kept, so later calls return the same code without waiting again.
        exit_code_ = exit_code_of(status);
        waited_ = true;
    }
    return exit_code_;
}

void TillProcess::stop() noexcept
{
    // Does nothing once the child has been reaped or when there is no child pid.
    if (waited_ || pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace_period;
    // Checks every 50 ms, so about 200 checks over the grace period.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_code_ = exit_code_of(status);
            waited_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    // A blocking wait after SIGKILL, retried only when a signal interrupts it.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) { }
    exit_code_ = exit_code_of(status);
    waited_ = true;
}

} // namespace till::launcher
