#pragma once

#include <cstdint>
#include <filesystem>
#include <sys/types.h>

namespace till::testing {

// Debian's NTP server, chronyd, serving on a free loopback port from a folder of
// its own for as long as this object lives. It answers as a local reference of
// stratum 8, never sets the system clock and opens no command socket, so that it
// touches nothing outside its folder.
class ChronydProcess {
public:
    ChronydProcess();
    ChronydProcess(const ChronydProcess&) = delete;
    ChronydProcess& operator=(const ChronydProcess&) = delete;
    ~ChronydProcess();

    std::uint16_t port() const { return port_; }

private:
    bool start_on(std::uint16_t port);
    void stop() noexcept;

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace till::testing
