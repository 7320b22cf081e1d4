/*
 * Tests save_file_tmp, which writes a byte buffer to a new file in the directory named by TMPDIR
 * and prints "File path: " followed by its path. Each test points TMPDIR at a scratch directory of
 * its own and looks at what is left there through files_in and contents; TearDown puts the old
 * TMPDIR back. The cases cover an empty buffer, two calls that see the same clock reading, a write
 * cut short by a file size limit, a directory that does not exist and path bytes that are not
 * UTF-8.
 */
#include "commands/files/save_file_tmp.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <vector>

#include "commands/command_error.hpp"
#include "support/scratch_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using till::commands::CommandError;
using till::commands::files::save_file_tmp;

// Reads the whole file as raw bytes. If the file cannot be opened, the stream fails and the result
// is an empty vector.
std::vector<std::uint8_t> contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorting makes the order independent of the order in which the directory is read.
std::vector<fs::path> files_in(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Only CommandError is caught. Any other exception escapes and fails the test, and "no error"
// means the action did not throw.
std::string failure_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CommandError& error) {
        return error.what();
    }
    return "no error";
}

// Each test writes into a temporary directory of its own, named through TMPDIR.
class SaveFileTmp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into an optional because the pointer from getenv may not stay valid
        // after setenv, and because TearDown must tell an unset TMPDIR from a set one.
        saved_tmpdir_ = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
        use_tmpdir(dir_);
    }

    void TearDown() override
    {
        if (saved_tmpdir_)
            ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    static void use_tmpdir(const fs::path& dir) { ::setenv("TMPDIR", dir.c_str(), 1); }

    // scratch_ is declared before dir_, so the scratch directory exists when dir_ takes its path.
    till::testing::ScratchDirectory scratch_;
    const fs::path dir_ = scratch_.path();
    std::optional<std::string> saved_tmpdir_;
};

TEST_F(SaveFileTmp, WritesTheBytesToANewFileAndPrintsItsPath)
{
    // Every byte value from 0 to 255 appears once, so a change to any byte value would show in the
    // comparison.
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);

    ::testing::internal::CaptureStdout();
    save_file_tmp(bytes);
    const std::string output = ::testing::internal::GetCapturedStdout();

    const auto files = files_in(dir_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(output, "File path: " + files[0].string() + "\n");
    // The file name must consist of digits only.
    EXPECT_EQ(files[0].filename().string().find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(contents(files[0]), bytes);
}

TEST_F(SaveFileTmp, AnEmptyBufferGivesAnEmptyFile)
{
    ::testing::internal::CaptureStdout();
    save_file_tmp({});
    const std::string output = ::testing::internal::GetCapturedStdout();

    const auto files = files_in(dir_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(output, "File path: " + files[0].string() + "\n");
    EXPECT_EQ(fs::file_size(files[0]), 0u);
}

TEST_F(SaveFileTmp, TwoCallsWithTheSameClockReadingKeepBothFiles)
{
    const auto reading = sys_days{2025y / March / 2} + 123456700ns;
    // Every call first reads the same instant; a name in use makes it read again.
    int reads = 0;
    // With reads below 2, the clock returns the same reading, so both calls start at the same
    // instant. The third read, made after the name collision, adds 100 ns.
    const auto clock = [&] { return reading + nanoseconds(reads++ < 2 ? 0 : 100); };
    const std::vector<std::uint8_t> first{1, 2, 3};
    const std::vector<std::uint8_t> second{4, 5};

    ::testing::internal::CaptureStdout();
    save_file_tmp(first, clock);
    save_file_tmp(second, clock);
    ::testing::internal::GetCapturedStdout();

    // The expected names match the nanoseconds after the whole second of the readings: 123456700,
    // and then 123456800 after the extra 100 ns.
    EXPECT_EQ(contents(dir_ / "123456700"), first);
    EXPECT_EQ(contents(dir_ / "123456800"), second);
    EXPECT_EQ(files_in(dir_).size(), 2u);
}

TEST_F(SaveFileTmp, AFailedWriteKeepsThePartlyWrittenFile)
{
    // The file size limit makes the system refuse bytes past the 4096th. It is kept
    // above the length of the printed line, which the captured output also needs.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
    // process.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    ::testing::internal::CaptureStdout();
    const auto error = failure_text([] { save_file_tmp(std::vector<std::uint8_t>(10000, 7)); });
    const std::string output = ::testing::internal::GetCapturedStdout();

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(error, "Failed to write to temp file");
    const auto files = files_in(dir_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(output, "File path: " + files[0].string() + "\n");
    // Exactly the first 4096 of the 10000 bytes reach the file.
    EXPECT_EQ(contents(files[0]), std::vector<std::uint8_t>(4096, 7));
}

TEST_F(SaveFileTmp, AFileThatCannotBeCreatedFailsWithItsReason)
{
    // The directory named by TMPDIR does not exist, so the file cannot be created. The error
    // carries the system's reason, nothing is printed and no file is left behind.
    use_tmpdir(dir_ / "missing");

    ::testing::internal::CaptureStdout();
    const auto error = failure_text([] { save_file_tmp(std::vector<std::uint8_t>{1}); });
    const std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(error, "Failed to create temp file: no temporary directory (No such file or directory)");
    EXPECT_EQ(output, "");
    EXPECT_TRUE(files_in(dir_).empty());
}

TEST_F(SaveFileTmp, PrintsBytesOfThePathThatAreNotUtf8AsReplacementCharacters)
{
    // The literal is split because a hex escape takes every hex digit that follows it, so "\xff1"
    // would not be the byte 0xff followed by '1'.
    const fs::path odd = dir_
        / "caja\xff"
          "1";
    fs::create_directory(odd);
    use_tmpdir(odd);

    ::testing::internal::CaptureStdout();
    save_file_tmp(std::vector<std::uint8_t>{1});
    const std::string output = ::testing::internal::GetCapturedStdout();

    const auto files = files_in(odd);
    ASSERT_EQ(files.size(), 1u);
    // EF BF BD is the UTF-8 encoding of U+FFFD, the replacement character, which is printed in
    // place of the 0xff byte.
    EXPECT_EQ(output,
        "File path: " + dir_.string()
            + "/caja\xEF\xBF\xBD"
              "1/"
            + files[0].filename().string() + "\n");
}

} // namespace
