#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace till::commands::time::testing {

// The test SNTP server (tools/sntp-server) running as a child process on a free
// loopback port for as long as this object lives.
class SntpServerProcess {
public:
    explicit SntpServerProcess(const std::vector<std::string>& arguments);

    std::uint16_t port() const { return port_; }

private:
    till::testing::ChildProcess server_;
    std::uint16_t port_ = 0;
};

} // namespace till::commands::time::testing
