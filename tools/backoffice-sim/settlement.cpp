#include "settlement.hpp"

#include <algorithm>
#include <cstdint>

#include "keno/keno_pay_table.hpp"

namespace till::backoffice_sim {

Pesos prize_of(const std::vector<Bet>& bets, const std::vector<int>& balls)
{
    // Every multiplier is a whole number of halves, so the sum is kept in half pesos
    // as an integer: exact for every stake the sale accepts.
    std::int64_t half_pesos = 0;
    for (const Bet& bet : bets) {
        const auto hits = std::ranges::count_if(
            bet.nums, [&](int number) { return std::ranges::find(balls, number) != balls.end(); });
        const double multiplier = till::keno::keno_multiplier(bet.nums.size(), static_cast<std::size_t>(hits));
        half_pesos += bet.money * static_cast<std::int64_t>(multiplier * 2);
    }
    return half_pesos / 2;
}

} // namespace till::backoffice_sim
