/*
 * Keeps one club's mystery jackpot: stakes raise its value, and an award resets it to the seed and
 * draws a new drop point between min and max.
 */
#include "club_jackpot.hpp"

#include <cstdint>

#include "secure_random.hpp"

namespace till::backoffice_sim {

ClubJackpot::ClubJackpot(JackpotRules rules) : rules_(rules), value_(rules.seed) { draw_drop_point(); }

// Integer arithmetic, multiplying first: stakes 1999 at 5 percent add 99.
void ClubJackpot::add_stakes(Pesos stakes) { value_ += stakes * rules_.share_percent / 100; }

Pesos ClubJackpot::award()
{
    const Pesos won = value_;
    value_ = rules_.seed;
    draw_drop_point();
    return won;
}

void ClubJackpot::draw_drop_point()
{
    const auto span = static_cast<std::uint64_t>(rules_.max - rules_.min) + 1;
    drop_point_ = rules_.min + static_cast<Pesos>(random_below(span));
}

} // namespace till::backoffice_sim
