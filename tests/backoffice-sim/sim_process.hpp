#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace till::backoffice_sim::testing {

// The real simulator, started for one test with its own free port and stopped
// (SIGTERM, then reaped) when the test ends.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> arguments = {});
    ~SimProcess();

    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    int port() const { return port_; }

    // Sends SIGTERM and returns the exit code (-1 when it did not exit normally).
    int stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct ProcessOutcome {
    int exit_code = -1;
    std::string standard_error;
};

// Runs the simulator to its end with the given arguments (for command lines it refuses).
ProcessOutcome run_sim_to_end(const std::vector<std::string>& arguments);

} // namespace till::backoffice_sim::testing
