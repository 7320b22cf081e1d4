#pragma once

#include "records.hpp"

namespace till::backoffice_sim {

// How a club's jackpot grows and drops: it starts at `seed`, takes `share_percent`
// of every stake that plays, may drop from `min` on and must drop by `max`.
struct JackpotRules {
    Pesos seed = 0;
    Pesos min = 0;
    Pesos max = 0;
    int share_percent = 0;
};

// A mystery jackpot: on each reset a drop point is drawn at random between `min`
// and `max`; the first draw after the value reaches it awards the jackpot.
class ClubJackpot {
public:
    explicit ClubJackpot(JackpotRules rules);

    void add_stakes(Pesos stakes);
    bool due() const { return value_ >= drop_point_; }

    // The amount won; the jackpot starts again from its seed.
    Pesos award();

    Jackpot record() const { return {rules_.min, rules_.max, value_}; }

private:
    void draw_drop_point();

    JackpotRules rules_;
    Pesos value_;
    Pesos drop_point_ = 0;
};

} // namespace till::backoffice_sim
