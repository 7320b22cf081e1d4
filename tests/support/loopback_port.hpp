#pragma once

#include <cstdint>

#include <sys/socket.h>

#include "handles/file_descriptor.hpp"

namespace till::testing {

// A socket of `type` (SOCK_STREAM or SOCK_DGRAM, with flags) bound to 127.0.0.1 on a
// port the system picked, for a peer in this process; throws when there is none.
handles::FileDescriptor loopback_socket(int type);

// The port a bound socket holds.
std::uint16_t port_of(int socket);

// A loopback port that nothing held a moment ago: for a peer that must be told its
// port before it starts, or an address where nothing answers. Another program may
// take it in between, so a peer that cannot bind it is started again on another.
std::uint16_t free_loopback_port(int type);

} // namespace till::testing
