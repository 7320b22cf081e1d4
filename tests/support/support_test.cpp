// The shared support on real processes, sockets and folders: a fault here would
// hang or litter every test that leans on it.
#include <array>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include "handles/file_descriptor.hpp"
#include "support/child_process.hpp"
#include "support/loopback_port.hpp"
#include "support/scratch_directory.hpp"

// Handed to the shell so it inherits this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using till::testing::ChildProcess;

// A shell running `script`, once it has printed its first line: by then its traps are set.
ChildProcess started_shell(const std::string& script)
{
    // The pipe lets the caller block until the script's first line, which comes after its traps
    // are set, so that no signal arrives before the trap is in place.
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0)
        throw std::runtime_error("pipe failed");
    const till::handles::FileDescriptor read_end(ends[0]);
    till::handles::FileDescriptor write_end(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    // The child closes its copy of the read end, and its stdout becomes the write end.
    posix_spawn_file_actions_addclose(&actions, read_end.get());
    std::array<const char*, 4> argv{"/bin/sh", "-c", script.c_str(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("cannot start /bin/sh");
    // Wrapped before the read, so the shell is stopped if anything after this point throws.
    ChildProcess child(pid);
    // The parent drops its write end so that read returns 0 when the shell exits without printing
    // a line, instead of blocking forever.
    write_end.reset();
    char c = 0;
    // Reads one byte at a time up to the first newline or end of file.
    while (::read(read_end.get(), &c, 1) == 1 && c != '\n') { }
    return child;
}

TEST(ChildProcess, StopGivesTheExitCodeOfAChildThatEndsOnSigterm)
{
    // The trap exits with 3 on SIGTERM, so stop returns 3 well within its ten-second grace.
    auto child = started_shell("trap 'exit 3' TERM; echo ready; while :; do sleep 0.05; done");
    EXPECT_EQ(child.stop(), 3);
    EXPECT_TRUE(child.has_ended());
}

TEST(ChildProcess, StopKillsAChildThatIgnoresSigtermOnceTheGraceIsOver)
{
    // The empty trap ignores SIGTERM, so after 200 ms stop sends SIGKILL and returns -1.
    auto child = started_shell("trap '' TERM; echo ready; while :; do sleep 0.05; done");
    const pid_t pid = child.pid();
    EXPECT_EQ(child.stop(200ms), -1);
    // kill with signal 0 only checks that the pid exists, so -1 shows the child was reaped and not
    // left as a zombie.
    EXPECT_EQ(::kill(pid, 0), -1) << "the child is still there, or was not reaped";
}

TEST(ChildProcess, WaitAndHasEndedFollowAChildThatEndsByItself)
{
    // exec makes sleep the child itself, so it is still running when checked.
    auto running = started_shell("echo ready; exec sleep 60");
    EXPECT_FALSE(running.has_ended());

    auto ending = started_shell("echo ready; exit 5");
    EXPECT_EQ(ending.wait(), 5);
    EXPECT_TRUE(ending.has_ended());
    // After wait the object is empty, so stop returns -1 without sending a signal.
    EXPECT_EQ(ending.stop(), -1);
}

TEST(ChildProcess, TheChildEndsWithItsOwner)
{
    pid_t pid = -1;
    {
        ChildProcess first_owner = started_shell("echo ready; exec sleep 60");
        pid = first_owner.pid();
        // Moving empties first_owner, so only owner's destructor stops the child at the end of the
        // block.
        const ChildProcess owner = std::move(first_owner);
    }
    EXPECT_EQ(::kill(pid, 0), -1);
}

TEST(LoopbackPort, AFreePortCanBeTakenAgainForEachTransport)
{
    for (const int type : {SOCK_STREAM, SOCK_DGRAM}) {
        SCOPED_TRACE(type == SOCK_STREAM ? "TCP" : "UDP");
        // Binding the returned port again shows the socket that found it has let it go.
        const auto port = till::testing::free_loopback_port(type);
        EXPECT_NE(port, 0);
        const till::handles::FileDescriptor socket(::socket(AF_INET, type, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        EXPECT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // port_of reads back the port just bound, checking it against the one asked for.
        EXPECT_EQ(till::testing::port_of(socket.get()), port);
    }
}

TEST(ScratchDirectory, IsNewAndEmptyAndGoesWithAllItHolds)
{
    std::filesystem::path first;
    {
        const till::testing::ScratchDirectory scratch;
        const till::testing::ScratchDirectory other;
        first = scratch.path();
        EXPECT_NE(scratch.path(), other.path());
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
        // A nested tree checks that the removal is recursive.
        std::filesystem::create_directories(scratch.path() / "a" / "b");
        std::ofstream(scratch.path() / "a" / "b" / "file") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}

} // namespace
