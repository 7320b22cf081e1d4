#pragma once

#include <chrono>
#include <cstdint>

#include "iso_time.hpp"

namespace till::backoffice_sim {

using RoundNumber = std::uint32_t;

struct RoundTimes {
    Instant start_at;
    Instant bets_close_at;
    Instant end_at;
};

// The timetable of the keno rounds: back to back, each `length` long, betting
// closing `closed_part` before the round's end. Round 1 ends at `origin`, the
// moment the simulator started, so a drawn round exists from the first request on.
class RoundSchedule {
public:
    RoundSchedule(Instant origin, std::chrono::milliseconds length, std::chrono::milliseconds closed_part);

    RoundTimes times(RoundNumber round) const;

    // The round with start_at <= now < end_at: the one that takes bets or is closing.
    RoundNumber active_round(Instant now) const;

    // The last round whose end has come (end_at <= now).
    RoundNumber latest_drawn_round(Instant now) const { return active_round(now) - 1; }

    // Bets are taken from the round's start up to and including its close of bets.
    bool takes_bets(RoundNumber round, Instant now) const;

private:
    Instant origin_;
    std::chrono::milliseconds length_;
    std::chrono::milliseconds closed_part_;
};

} // namespace till::backoffice_sim
