// The simulator's command line, start and stop.
#include <gtest/gtest.h>

#include "sim_client.hpp"
#include "sim_process.hpp"

namespace till::backoffice_sim::testing {
namespace {

TEST(CommandLineTest, RefusedCommandLinesExitWithAReason)
{
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string reason;
    };
    // Usage mistakes exit with 2 and failures after parsing, such as an unreadable user list, exit
    // with 1; values are checked for form, for range and against each other, as with a close time
    // as long as the round.
    const std::vector<Case> cases{
        {{"--colour"}, 2, "unknown option --colour"},
        {{"--port"}, 2, "--port needs a value"},
        {{"--port", "70000"}, 2, "--port needs a whole number from 0 to 65535"},
        {{"--round-seconds", "0.2"}, 2, "--round-seconds needs at least 0.5 seconds"},
        {{"--round-seconds", "abc"}, 2, "--round-seconds needs a number of seconds from 0 to 86400"},
        {{"--round-seconds", "5", "--close-seconds", "5"}, 2, "--close-seconds must be shorter than a round"},
        {{"--delay-ms", "-3"}, 2, "--delay-ms needs a whole number from 0 to 600000"},
        {{"--preload-tickets", "laura"}, 2, "--preload-tickets needs USER:N"},
        {{"--preload-tickets", "laura:0"}, 2, "--preload-tickets needs a whole number from 1 to 100000"},
        {{"--port", "0", "--preload-tickets", "nobody:5"}, 2, "--preload-tickets names no operator nobody"},
        {{"--port", "0", "--data", "/nonexistent/users.json"}, 1, "cannot read the user list /nonexistent/users.json"},
    };
    for (const auto& test : cases) {
        const ProcessOutcome outcome = run_sim_to_end(test.arguments);
        EXPECT_EQ(outcome.exit_code, test.exit_code) << test.reason;
        // The reason is searched for anywhere in standard error, so extra text around it does not
        // fail the test.
        EXPECT_NE(outcome.standard_error.find(test.reason), std::string::npos) << outcome.standard_error;
    }
}

TEST(CommandLineTest, ABusyPortIsReported)
{
    // first keeps the port bound while second tries to listen on it and must exit with 1.
    SimProcess first;
    const std::string port = std::to_string(first.port());
    const ProcessOutcome second = run_sim_to_end({"--port", port});
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_NE(second.standard_error.find("cannot listen on 127.0.0.1:" + port), std::string::npos)
        << second.standard_error;
}

TEST(CommandLineTest, ItStopsCleanlyOnSigterm)
{
    SimProcess sim;
    SimClient client(sim.port());
    EXPECT_EQ(client.sign_in(laura, password_of(laura)).status, 200);
    // stop answers the exit code, which must be 0 after a SIGTERM once a request was served.
    EXPECT_EQ(sim.stop(), 0);
}

TEST(CommandLineTest, ASigtermRightAfterStartStillStopsIt)
{
    SimProcess sim;
    // Stopping before any request was made must also give exit code 0.
    EXPECT_EQ(sim.stop(), 0);
}

TEST(CommandLineTest, HashPasswordWantsAPasswordOnStandardInput)
{
    // Run with nothing on standard input, --hash-password counts as a usage mistake and exits with
    // 2.
    const ProcessOutcome empty = run_sim_to_end({"--hash-password"});
    EXPECT_EQ(empty.exit_code, 2);
    EXPECT_NE(empty.standard_error.find("no password on standard input"), std::string::npos);
}

} // namespace
} // namespace till::backoffice_sim::testing
