#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace till::testing {

// The test SNTP server (tools/sntp-server) running as a child process on a free
// loopback port for as long as this object lives.
class SntpServerProcess {
public:
    explicit SntpServerProcess(const std::vector<std::string>& arguments);
    SntpServerProcess(const SntpServerProcess&) = delete;
    SntpServerProcess& operator=(const SntpServerProcess&) = delete;
    ~SntpServerProcess();

    std::uint16_t port() const { return port_; }

private:
    void stop() noexcept;

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace till::testing
