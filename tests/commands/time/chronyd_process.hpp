#pragma once

#include <cstdint>

#include "support/child_process.hpp"
#include "support/scratch_directory.hpp"

namespace till::commands::time::testing {

// Debian's NTP server, chronyd, serving on a free loopback port from a folder of
// its own for as long as this object lives. It answers as a local reference of
// stratum 8, never sets the system clock and opens no command socket, so that it
// touches nothing outside its folder.
class ChronydProcess {
public:
    ChronydProcess();

    std::uint16_t port() const { return port_; }

private:
    bool start_on(std::uint16_t port);

    till::testing::ScratchDirectory folder_;
    till::testing::ChildProcess chronyd_;
    std::uint16_t port_ = 0;
};

} // namespace till::commands::time::testing
