/*
 * Implements the UDP transport over POSIX sockets. resolve looks up an IPv4 address, and exchange
 * sends one datagram on a fresh connected socket, then waits for a datagram the caller's check
 * accepts. Addresses stay in host byte order and are converted only at the socket calls. System
 * failures throw SntpError with the strerror text, and running out of time returns empty.
 */
#include "commands/time/posix_udp_transport.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "commands/time/sntp_error.hpp"
#include "handles/file_descriptor.hpp"
#include "handles/unique_handle.hpp"

namespace till::commands::time {

namespace {

[[noreturn]] void fail(const std::string& what, int error) { throw SntpError(what + ": " + std::strerror(error)); }

sockaddr_in to_sockaddr(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in socket_address{};
    socket_address.sin_family = AF_INET;
    socket_address.sin_addr.s_addr = htonl(address);
    socket_address.sin_port = htons(port);
    return socket_address;
}

std::string to_text(const Ipv4Endpoint& endpoint)
{
    // The endpoint holds the address in host order, so it goes back to network order before
    // inet_ntop formats it.
    const in_addr address{htonl(endpoint.address)};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return std::string(text) + ":" + std::to_string(endpoint.port);
}

// Waits for the socket to become readable until the deadline, across interruptions.
bool wait_readable(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // Rounding up makes a remainder under a millisecond still poll instead of ending the wait
        // early. Recomputing it on each pass keeps an interrupted poll from restarting the full
        // wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        // A poll that times out or is interrupted loops again, and the next pass returns false
        // once the deadline has passed.
        if (ready < 0 && errno != EINTR)
            fail("cannot wait for the answer", errno);
    }
}

} // namespace

Ipv4Endpoint PosixUdpTransport::resolve(const std::string& host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    // Only the first IPv4 result is used. EAI_SYSTEM means the reason is in errno, not in the
    // return code.
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0) {
        const std::string reason = status == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(status);
        throw SntpError("cannot resolve " + host + ": " + reason);
    }
    // Frees the result list on every return path after the address has been copied out.
    const handles::UniqueHandle<addrinfo*, &::freeaddrinfo> owner(found);
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The port comes from the caller, since the lookup asked for no service.
    return {ntohl(address->sin_addr.s_addr), port};
}

std::optional<std::vector<std::uint8_t>> PosixUdpTransport::exchange(const Ipv4Endpoint& server,
    std::span<const std::uint8_t> request, std::chrono::milliseconds timeout, const AnswerCheck& is_answer)
{
    // SOCK_CLOEXEC keeps the socket out of processes started later.
    const handles::FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (socket.get() < 0)
        fail("cannot open a UDP socket", errno);

    const sockaddr_in local = to_sockaddr(INADDR_ANY, 0);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        fail("cannot bind to 0.0.0.0", errno);

    // A connected socket takes datagrams from the server's address and port only.
    const sockaddr_in remote = to_sockaddr(server.address, server.port);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0)
        fail("cannot reach " + to_text(server), errno);

    // One deadline covers every wait, so rejected datagrams do not extend the time-out.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const ssize_t sent = ::send(socket.get(), request.data(), request.size(), 0);
        if (sent >= 0)
            break;
        if (errno != EINTR)
            fail("cannot send the request to " + to_text(server), errno);
    }

    // Room for a packet with extension fields or an authenticator; a longer one is cut.
    std::vector<std::uint8_t> answer(1024);
    for (;;) {
        if (!wait_readable(socket.get(), deadline))
            return std::nullopt;
        // With MSG_DONTWAIT, a readiness that yields nothing fails with EAGAIN, and the loop polls
        // again instead of blocking past the deadline.
        const ssize_t received = ::recv(socket.get(), answer.data(), answer.size(), MSG_DONTWAIT);
        if (received >= 0) {
            const std::span<const std::uint8_t> datagram(answer.data(), static_cast<std::size_t>(received));
            // A rejected datagram does not end the exchange; the loop waits for another until the
            // deadline.
            if (!is_answer(datagram))
                continue;
            answer.resize(datagram.size());
            return answer;
        }
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            fail("cannot receive the answer from " + to_text(server), errno);
    }
}

} // namespace till::commands::time
