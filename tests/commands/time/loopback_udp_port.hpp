#pragma once

#include <cstdint>

namespace till::testing {

// A UDP port on loopback that was free a moment ago: nothing listens on it.
std::uint16_t free_loopback_udp_port();

} // namespace till::testing
