#pragma once

#include <cstdint>
#include <string>

#include "commands/time/udp_transport.hpp"

namespace till::commands::time {

struct SntpServer {
    std::string host;
    std::uint16_t port = 123;
};

// The time server of this deployment, at the NTP port.
SntpServer deployment_time_server();

// The local clock minus the server's clock, in whole milliseconds cut toward zero:
// positive when the till's clock is ahead. One fresh exchange per call, waiting up
// to 3 seconds for the answer. Throws CommandError "Error al sincronizar con el
// servidor SNTP: " followed by the client's reason.
std::int64_t get_time_offset(const SntpServer& server);
std::int64_t get_time_offset(const SntpServer& server, UdpTransport& transport);

} // namespace till::commands::time
