#pragma once

#include "commands/time/udp_transport.hpp"

namespace till::commands::time {

// UDP over the POSIX socket interface and the system resolver.
class PosixUdpTransport final : public UdpTransport {
public:
    Ipv4Endpoint resolve(const std::string& host, std::uint16_t port) override;
    std::optional<std::vector<std::uint8_t>> exchange(const Ipv4Endpoint& server, std::span<const std::uint8_t> request,
        std::chrono::milliseconds timeout, const AnswerCheck& is_answer) override;
};

} // namespace till::commands::time
