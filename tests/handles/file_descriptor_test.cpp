/*
 * Checks that FileDescriptor owns a POSIX descriptor. Each test opens /dev/null, then moves,
 * assigns, releases or closes the owner, and asks the kernel through fcntl whether the number is
 * still open. open hands out the lowest free number, so a number that was just closed comes
 * straight back on the next open. That reuse is how a second close, or a close by a moved-from
 * owner, would show up as a wrongly closed file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <fcntl.h>

#include "handles/file_descriptor.hpp"

namespace till::handles {
namespace {

// F_GETFD fails only for a number that is not open, and it changes nothing about the descriptor,
// so it can probe any number.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

FileDescriptor open_null() { return FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

TEST(FileDescriptorTest, ClosedOnceAcrossMoves)
{
    auto first = open_null();
    ASSERT_TRUE(first);
    const int number = first.get();
    {
        FileDescriptor moved(std::move(first));
        FileDescriptor assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(is_open(number));
    }
    // Only the last owner, assigned, closed the number when the scope ended. The two moved-from
    // owners held nothing.
    EXPECT_FALSE(is_open(number));
}

TEST(FileDescriptorTest, AssigningClosesTheDescriptorHeldBefore)
{
    auto target = open_null();
    const int held = target.get();
    auto source = open_null();
    const int kept = source.get();
    target = std::move(source);
    EXPECT_FALSE(is_open(held));
    EXPECT_TRUE(is_open(kept));
}

// The number of a closed descriptor is handed out again by the next open: an owner
// that closed twice would close someone else's file.
TEST(FileDescriptorTest, AfterCloseItNeverTouchesTheNumberAgain)
{
    auto closed = open_null();
    const int number = closed.get();
    ASSERT_EQ(closed.close(), 0);
    const auto reused = open_null();
    ASSERT_EQ(reused.get(), number);

    // The second close returns 0 and does nothing. The same goes for reset and the moved-into
    // owner's destructor, as the reused number still being open shows.
    EXPECT_EQ(closed.close(), 0);
    closed.reset();
    {
        const FileDescriptor gone(std::move(closed));
    }
    EXPECT_TRUE(is_open(number));
}

TEST(FileDescriptorTest, CloseReportsTheSystemsFailure)
{
    auto descriptor = open_null();
    // Closed behind the owner's back, so that closing fails.
    ASSERT_EQ(::close(descriptor.get()), 0);
    errno = 0;
    // close passes on the system's -1 and errno. The owner then holds nothing, even though closing
    // failed.
    EXPECT_EQ(descriptor.close(), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(descriptor);
}

TEST(FileDescriptorTest, ReleasedDescriptorStaysOpen)
{
    auto descriptor = open_null();
    const int number = descriptor.release();
    {
        const FileDescriptor gone(std::move(descriptor));
    }
    EXPECT_TRUE(is_open(number));
    ::close(number);
}

TEST(FileDescriptorTest, AFailedOpenHoldsNone)
{
    FileDescriptor missing(::open("/nonexistent/file", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(missing);
    // open's -1 counts as no descriptor, and closing nothing succeeds with 0.
    EXPECT_EQ(missing.close(), 0);
}

} // namespace
} // namespace till::handles
