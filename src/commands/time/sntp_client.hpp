#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "commands/time/udp_transport.hpp"

namespace till::commands::time {

// How long the client waits for the server's answer.
inline constexpr std::chrono::seconds sntp_answer_timeout{3};

// One SNTP exchange with a server (RFC 4330, client mode, version 4): resolves the
// host name, sends one request and waits at most sntp_answer_timeout for an answer
// that passes the checks the RFC asks of a client, dropping datagrams that fail them.
// Gives the server clock minus the local clock: the amount to add to the local time
// to read the server's. Throws SntpError: when no datagram passed, the last one's
// failed check, or that no answer came.
std::chrono::duration<double> measure_clock_offset(
    const std::string& host, std::uint16_t port, UdpTransport& transport);

} // namespace till::commands::time
