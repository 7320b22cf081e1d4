#pragma once

#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace till::backoffice_sim::testing {

// The real simulator, started for one test with its own free port and stopped
// (SIGTERM, then SIGKILL if it lingers) when the test ends.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> arguments = {});

    int port() const { return port_; }

    // Sends SIGTERM and returns the exit code (-1 when it did not exit normally).
    int stop() { return sim_.stop(); }

private:
    till::testing::ChildProcess sim_;
    int port_ = 0;
};

struct ProcessOutcome {
    int exit_code = -1;
    std::string standard_error;
};

// Runs the simulator to its end with the given arguments (for command lines it refuses).
ProcessOutcome run_sim_to_end(const std::vector<std::string>& arguments);

} // namespace till::backoffice_sim::testing
