/*
 * Finds a loopback UDP port that is free right now: binding to port zero makes the system pick an
 * unused port, and getsockname reads that choice back before the socket closes.
 */
#include "loopback_udp_port.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "handles/file_descriptor.hpp"

namespace till::testing {

std::uint16_t free_loopback_udp_port()
{
    const handles::FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace till::testing
