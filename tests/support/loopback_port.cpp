/*
 * Finds loopback ports by binding to port zero so the kernel picks a free one, then reading the
 * chosen port back with getsockname.
 */
#include "support/loopback_port.hpp"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace till::testing {

handles::FileDescriptor loopback_socket(int type)
{
    handles::FileDescriptor socket(::socket(AF_INET, type, 0));
    // The zeroed address leaves sin_port at 0, which asks the system for any free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A socket that cannot be made and a bind that fails both throw the same error.
    if (!socket || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("no free loopback port");
    return socket;
}

std::uint16_t port_of(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("a socket without an address");
    // The port is held in network byte order and returned in host order.
    return ntohs(address.sin_port);
}

// The socket lives only until the end of this full expression.
std::uint16_t free_loopback_port(int type) { return port_of(loopback_socket(type).get()); }

} // namespace till::testing
