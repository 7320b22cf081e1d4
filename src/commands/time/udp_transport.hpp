#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace till::commands::time {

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

    // Whether a datagram is the answer; the transport drops the others.
    using AnswerCheck = std::function<bool(std::span<const std::uint8_t> datagram)>;

    // Sends one datagram from 0.0.0.0 port 0 to the server and waits, at most
    // `timeout` from the send, for a datagram from that same server that
    // `is_answer` takes; nullopt when none came.
    virtual std::optional<std::vector<std::uint8_t>> exchange(const Ipv4Endpoint& server,
        std::span<const std::uint8_t> request, std::chrono::milliseconds timeout, const AnswerCheck& is_answer)
        = 0;
};

} // namespace till::commands::time
