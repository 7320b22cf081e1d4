#pragma once

#include <chrono>
#include <cstddef>

namespace till::framework::plugins::http {

// The bounds of every exchange, so that an operator at the counter has an answer,
// good or bad, within half a minute whatever the network does. The back office
// answers in well under a second when it is there; these only end the hopeless.
struct ExchangeLimits {
    // A connection the network does not take in 10 s is not coming: a lost route or
    // a peer that is gone. A page may ask for less, not for more.
    std::chrono::milliseconds connect{10'000};
    // A request sent and no byte back for 15 s: a half-open connection after a
    // router restart or a Wi-Fi drop, or a peer that stopped answering halfway.
    std::chrono::milliseconds stall{15'000};
    // An answer that trickles in never reaches the stall bound; the whole exchange,
    // connection included, ends at 30 s.
    std::chrono::milliseconds whole{30'000};
    // Far beyond any answer of the back office (a page of the ticket list is tens of
    // kilobytes), and small enough that its copies on the bridge (a JSON array of
    // numbers, about 20 bytes per byte on its way to the page) stay within the host.
    std::size_t body_bytes = std::size_t{16} << 20;
    // An idle connection is probed after 10 s and dropped after three unanswered
    // probes 5 s apart, so a request does not go out on one that died meanwhile.
    std::chrono::seconds keepalive_idle{10};
    std::chrono::seconds keepalive_interval{5};
    int keepalive_probes = 3;
};

} // namespace till::framework::plugins::http
