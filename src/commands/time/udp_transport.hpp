#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace till::commands {

struct Ipv4Endpoint {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;
};

// The network side of an SNTP exchange. Every socket and resolver call stays behind
// this interface, so that a test can bring in a failure no real server can cause.
// Failures are thrown as SntpError.
class UdpTransport {
public:
    virtual ~UdpTransport() = default;

    // The first IPv4 address the host name resolves to.
    virtual Ipv4Endpoint resolve(const std::string& host, std::uint16_t port) = 0;

    // Sends one datagram from 0.0.0.0 port 0 to the server and waits at most
    // `timeout` for one datagram from that same server; nullopt when none came.
    virtual std::optional<std::vector<std::uint8_t>> exchange(const Ipv4Endpoint& server,
                                                              std::span<const std::uint8_t> request,
                                                              std::chrono::milliseconds timeout) = 0;
};

} // namespace till::commands
