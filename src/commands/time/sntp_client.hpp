#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "commands/time/udp_transport.hpp"

namespace till::commands {

// How long the client waits for the server's answer.
inline constexpr std::chrono::seconds sntp_answer_timeout{3};

// One SNTP exchange with a server (RFC 4330, client mode, version 4): resolves the
// host name, sends one request, waits for the answer at most sntp_answer_timeout and
// checks it as the RFC asks of a client. Gives the server clock minus the local
// clock: the amount to add to the local time to read the server's. Throws SntpError.
std::chrono::duration<double> measure_clock_offset(const std::string& host, std::uint16_t port,
                                                   UdpTransport& transport);

} // namespace till::commands
