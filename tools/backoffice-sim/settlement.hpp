#pragma once

#include <vector>

#include "records.hpp"

namespace till::backoffice_sim {

// The prize of a ticket's bet lines against a draw: each line wins its stake times
// the pay-table multiplier of its picks and hits. Lines paying 3.5 can leave half a
// peso; the sum is rounded down to whole pesos, the unit of every amount.
Pesos prize_of(const std::vector<Bet>& bets, const std::vector<int>& balls);

} // namespace till::backoffice_sim
