/*
 * Drives launch against a scratch tree of till versions and checks which one it runs, what it
 * passes on and what it records. Each test installs versions with install, which writes an
 * executable shell script whose behaviour is chosen by Behaviour, then calls launch_once one or
 * more times. The results are read from the ran-<version> logs through runs_of, from the
 * StartRecords kept in the starts folder, and from the errors stream. Logs, records and errors all
 * persist across launches within one test, so a later launch sees the failures of earlier ones.
 */
#include "launcher/launch.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/scratch_directory.hpp"

namespace till::launcher {
namespace {

using namespace std::chrono_literals;
using framework::SemanticVersion;

// starts signals readiness on the descriptor named by ORVANE_READY_FD and then exits 7, the code
// the tests expect launch to pass back; exits_101 quits without signalling; never_shows stays
// alive and never signals.
enum class Behaviour { starts, exits_101, never_shows };

// Versions under a system folder and an account folder; each version's till is a
// script that writes down what it was given and behaves as it is told.
class Launcher : public ::testing::Test {
protected:
    testing::ScratchDirectory scratch;
    std::filesystem::path system = scratch.path() / "system";
    std::filesystem::path account = scratch.path() / "account";
    // Start records live on disk under the scratch folder, so failed starts add up across
    // successive launch_once calls.
    StartRecords records{scratch.path() / "starts"};
    // Never cleared within a test, so checks search it with find rather than comparing it whole.
    std::ostringstream errors;

    void install(const std::filesystem::path& root, const std::string& version, Behaviour behaviour)
    {
        const auto folder = root / version;
        std::filesystem::create_directories(folder);
        // The log sits at the scratch root, not in the version folder, so it survives reinstalling
        // a version and the folder swap in the fallback test.
        const auto ran = scratch.path() / ("ran-" + version);
        // printf with three arguments and one format writes each variable on its own line, so
        // every run appends exactly three lines, which runs_of relies on.
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$ORVANE_REFUSED_VERSIONS\" \"$ORVANE_VERSIONS_DIR\" "
                             "\"$ORVANE_LAUNCHER\" >> '"
            + ran.string() + "'\n";
        switch (behaviour) {
        case Behaviour::starts:
            script += "printf 1 > /proc/self/fd/$ORVANE_READY_FD\nexit 7\n";
            break;
        case Behaviour::exits_101:
            script += "exit 101\n";
            break;
        case Behaviour::never_shows:
            script += "exec sleep 600\n";
            break;
        }
        // Installing over an existing version replaces its script, which is how tests change a
        // version's behaviour between launches.
        std::ofstream(folder / "orvane") << script;
        // owner_all includes the execute bit that running the script needs.
        std::filesystem::permissions(folder / "orvane", std::filesystem::perms::owner_all);
    }

    // How often the version's till ran, and the refused versions its last run was told of.
    std::pair<int, std::string> runs_of(const std::string& version) const
    {
        // A missing log reads as zero runs and an empty refused list.
        std::ifstream file(scratch.path() / ("ran-" + version));
        int runs = 0;
        std::string refused, line;
        for (int i = 0; std::getline(file, line); ++i)
            if (i % 3 == 0)
                ++runs, refused = line;
        return {runs, refused};
    }

    int launch_once()
    {
        // Both folders are searched, the account folder is where updates go, and the never_shows
        // case relies on the 10s limit to fall back instead of waiting out the 600-second sleep.
        const LaunchSettings settings{{system, account}, account, "/usr/bin/orvane", 10s};
        return launch(settings, records, errors);
    }
};

// The account's 0.2.0 beats the system's 0.1.36, the folder named not-a-version is passed over,
// and the script's exit code 7 comes back unchanged.
TEST_F(Launcher, RunsTheNewestVersionAndTellsItWhereUpdatesGo)
{
    install(system, "0.1.36", Behaviour::starts);
    install(account, "0.2.0", Behaviour::starts);
    install(account, "not-a-version", Behaviour::starts);
    EXPECT_EQ(launch_once(), 7);
    EXPECT_EQ(runs_of("0.2.0").first, 1);
    EXPECT_EQ(runs_of("0.1.36").first, 0);
    std::ifstream file(scratch.path() / "ran-0.2.0");
    std::string refused, versions, launcher;
    // The three lines of the single run, in the order the script prints them.
    std::getline(file, refused), std::getline(file, versions), std::getline(file, launcher);
    EXPECT_EQ(versions, account.string());
    EXPECT_EQ(launcher, "/usr/bin/orvane");
    EXPECT_TRUE(records.of(SemanticVersion::parse("0.2.0")).started_cleanly);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(Launcher, FallsBackToThePreviousVersionWhenANewOneFailsToStart)
{
    // Each pass points the folders and records at a fresh directory, so the second case starts
    // with no failure on record; the ran logs stay in the fixture's scratch, hence the before
    // count.
    for (const auto behaviour : {Behaviour::exits_101, Behaviour::never_shows}) {
        SCOPED_TRACE(behaviour == Behaviour::exits_101 ? "exits with 101" : "shows no page in time");
        testing::ScratchDirectory fresh;
        system = fresh.path() / "system", account = fresh.path() / "account";
        records = StartRecords(fresh.path() / "starts");
        install(system, "0.1.36", Behaviour::starts);
        install(account, "0.2.0", behaviour);
        const auto before = runs_of("0.1.36").first;
        EXPECT_EQ(launch_once(), 7);
        EXPECT_EQ(runs_of("0.1.36").first, before + 1);
        EXPECT_EQ(records.of(SemanticVersion::parse("0.2.0")).failed_starts, 1);
        EXPECT_FALSE(records.of(SemanticVersion::parse("0.2.0")).started_cleanly);
        EXPECT_NE(errors.str().find("orvane 0.2.0 failed to start"), std::string::npos) << errors.str();
    }
}

// Three launches with a 0.2.0 that always exits 101: it is tried only failed_starts_limit times,
// and each of the three fallback runs of 0.1.36 is told to refuse it.
TEST_F(Launcher, GivesUpAVersionThatFailedAgainAndAgainAndTellsTheTillNotToTakeItAgain)
{
    install(system, "0.1.36", Behaviour::starts);
    install(account, "0.2.0", Behaviour::exits_101);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(launch_once(), 7);
    EXPECT_EQ(runs_of("0.2.0").first, failed_starts_limit);
    EXPECT_EQ(runs_of("0.1.36"), std::make_pair(3, std::string("0.2.0")));

    // A good version that fails once is still the one to run next time.
    install(system, "0.1.36", Behaviour::exits_101);
    // With 0.1.36 now failing, this older account version is the fallback that keeps the launch
    // returning 7.
    install(account, "0.1.30", Behaviour::starts);
    EXPECT_EQ(launch_once(), 7);
    install(system, "0.1.36", Behaviour::starts);
    EXPECT_EQ(launch_once(), 7);
    // 3 earlier runs, plus the failing run, plus this successful one, make 5: one failure did not
    // make launch give up on 0.1.36.
    EXPECT_EQ(runs_of("0.1.36").first, 5);
}

TEST_F(Launcher, SaysSoWhenNoVersionStarts)
{
    // No versions installed at all gives exit code 1 as well.
    EXPECT_EQ(launch_once(), 1);
    install(system, "0.1.36", Behaviour::exits_101);
    EXPECT_EQ(launch_once(), 1);
    EXPECT_NE(errors.str().find("orvane 0.1.36 failed to start (exit code 101)"), std::string::npos);
    EXPECT_NE(errors.str().find("no version of the till could be started"), std::string::npos);
}

TEST_F(Launcher, KeepsOneOlderVersionOfTheAccountToFallBackTo)
{
    // Launching runs 0.3.0; the test then expects the account folder to keep 0.3.0 and the next
    // older 0.2.0 and to have removed 0.1.0.
    install(account, "0.1.0", Behaviour::starts);
    install(account, "0.2.0", Behaviour::starts);
    install(account, "0.3.0", Behaviour::starts);
    EXPECT_EQ(launch_once(), 7);
    EXPECT_TRUE(std::filesystem::exists(account / "0.3.0"));
    EXPECT_TRUE(std::filesystem::exists(account / "0.2.0"));
    EXPECT_FALSE(std::filesystem::exists(account / "0.1.0"));
}

} // namespace
} // namespace till::launcher
