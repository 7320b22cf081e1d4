// The generator is run as the build runs it, on trees it must refuse.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/scratch_directory.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the GENERATOR executable through the shell, with arguments pointing into a scratch
// directory, and records its exit code and whatever it wrote to standard error.
class Generator : public testing::Test {
protected:
    struct Outcome {
        int exit_code;
        std::string error;
    };

    Outcome run(const std::string& arguments) const
    {
        const auto error_file = work_ / "stderr.txt";
        // Standard error is redirected into a file in the scratch directory and read back after
        // the command ends. Paths are single-quoted so spaces survive the shell.
        const auto command = std::string(GENERATOR) + " " + arguments + " 2>'" + error_file.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(error_file);
        // When the process is ended by a signal, WIFEXITED is false and the run reports -1, which
        // no test expects.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    }

    std::string arguments_for(const fs::path& directory) const
    {
        // Output goes to "out" inside the scratch directory, and the library name "probe" names
        // the generated files.
        return "--directory '" + directory.string() + "' --output '" + (work_ / "out").string()
            + "' --library probe --function probe_asset_table";
    }

    // Declared before work_ so it is constructed first; work_ copies its path in its own
    // initializer.
    till::testing::ScratchDirectory scratch_;
    const fs::path work_ = scratch_.path();
};

TEST_F(Generator, RefusesAMissingDirectory)
{
    const auto outcome = run(arguments_for(work_ / "no-such-build"));
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.error, testing::HasSubstr("no-such-build is not a directory"));
    // A refused run must leave no output directory behind.
    EXPECT_FALSE(fs::exists(work_ / "out"));
}

TEST_F(Generator, RefusesADirectoryWithoutFiles)
{
    // Folders alone, with no regular file in them, still count as an empty build.
    fs::create_directories(work_ / "build" / "_app");
    const auto outcome = run(arguments_for(work_ / "build"));
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.error, testing::HasSubstr("no files under"));
    EXPECT_FALSE(fs::exists(work_ / "out"));
}

TEST_F(Generator, RefusesIncompleteArguments)
{
    // Leaving out a required flag is reported, and an unknown flag is named in the error. A flag
    // given without its value exits with 1.
    EXPECT_THAT(run("--directory /tmp").error, testing::HasSubstr("missing --"));
    EXPECT_THAT(run(arguments_for(work_) + " --quality 5").error, testing::HasSubstr("unexpected argument --quality"));
    EXPECT_EQ(run("--directory").exit_code, 1);
}

TEST_F(Generator, WritesTheBlobTheAssemblerAndTheIndex)
{
    fs::create_directories(work_ / "build");
    std::ofstream(work_ / "build" / "index.html") << "<!doctype html>";
    std::ofstream(work_ / "build" / "login.html") << "<!doctype html>";
    ASSERT_EQ(run(arguments_for(work_ / "build")).exit_code, 0);
    for (const auto* name : {"probe.blob", "probe.S", "probe.cpp", "include/probe_asset_table.hpp"}) {
        EXPECT_TRUE(fs::exists(work_ / "out" / name)) << name;
    }
    std::ifstream index(work_ / "out" / "probe.cpp");
    const std::string source{std::istreambuf_iterator<char>(index), std::istreambuf_iterator<char>()};
    // Both identical pages point at offset 0 of the same blob, so their shared content is stored
    // once.
    EXPECT_THAT(source, testing::HasSubstr("\"/index.html\", {till_asset_blob_probe + 0, "));
    EXPECT_THAT(source, testing::HasSubstr("\"/login.html\", {till_asset_blob_probe + 0, "));
}

} // namespace
