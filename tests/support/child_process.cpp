/*
 * Owns a child's process id and keeps the child reaped. Every path that learns the child has ended
 * sets pid_ to -1, so a later wait, stop or destructor never signals an id the system may have
 * reused. A non-positive pid_ means there is no child, and then each call returns -1, or true for
 * has_ended, at once.
 */
#include "support/child_process.hpp"

#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/wait.h>

namespace till::testing {

namespace {

// Gives -1 when a signal ended the child.
int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

} // namespace

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    // Stops this object's own child before taking the other's, and leaves the other object empty.
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

bool ChildProcess::has_ended() noexcept
{
    // WNOHANG checks without blocking. The status is thrown away here, so a wait afterwards
    // returns -1.
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_)
        pid_ = -1;
    return pid_ <= 0;
}

int ChildProcess::wait() noexcept
{
    if (pid_ <= 0)
        return -1;
    int status = 0;
    pid_t ended = 0;
    // Retries only when a signal interrupts the wait.
    while ((ended = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) { }
    pid_ = -1;
    return ended < 0 ? -1 : exit_code(status);
}

int ChildProcess::stop(std::chrono::milliseconds grace) noexcept
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        // Any error other than an interruption also clears pid_, so that no signal is sent later.
        if (ended == pid_ || (ended < 0 && errno != EINTR)) {
            pid_ = -1;
            return ended < 0 ? -1 : exit_code(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid_, SIGKILL);
    return wait();
}

} // namespace till::testing
