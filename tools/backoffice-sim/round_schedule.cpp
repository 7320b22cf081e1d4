/*
 * Works out every round time by arithmetic from the origin, keeping no per-round state.
 */
#include "round_schedule.hpp"

namespace till::backoffice_sim {

RoundSchedule::RoundSchedule(Instant origin, std::chrono::milliseconds length, std::chrono::milliseconds closed_part)
    : origin_(origin),
      length_(length),
      closed_part_(closed_part)
{
}

RoundTimes RoundSchedule::times(RoundNumber round) const
{
    // Casting first keeps round 0 from wrapping. With 60 s rounds closing 10 s early, round 3 runs
    // from origin+60 s to origin+120 s, with bets closing at origin+110 s.
    const Instant end_at = origin_ + length_ * (static_cast<std::int64_t>(round) - 1);
    return {end_at - length_, end_at - closed_part_, end_at};
}

RoundNumber RoundSchedule::active_round(Instant now) const
{
    if (now < origin_) {
        return 1;
    }
    // At origin+90 s, 90/60 floors to 1, and adding 2 gives round 3.
    return static_cast<RoundNumber>((now - origin_) / length_) + 2;
}

bool RoundSchedule::takes_bets(RoundNumber round, Instant now) const
{
    const RoundTimes round_times = times(round);
    return round_times.start_at <= now && now <= round_times.bets_close_at;
}

} // namespace till::backoffice_sim
