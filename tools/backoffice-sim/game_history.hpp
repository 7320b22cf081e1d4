#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records.hpp"
#include "round_schedule.hpp"

namespace till::backoffice_sim {

// The rounds the service knows: created when first needed, drawn once. Only the
// most recent `capacity` rounds are kept; tickets keep their own copy of the balls.
class GameHistory {
public:
    GameHistory(const RoundSchedule& schedule, std::size_t capacity);

    const Game& game(RoundNumber round);
    const Game* find_by_id(std::string_view id) const;
    const Game* find(RoundNumber round) const;

    void record_draw(RoundNumber round, std::vector<int> balls);

private:
    void forget_oldest_except(RoundNumber kept);

    const RoundSchedule& schedule_;
    std::size_t capacity_;
    std::map<RoundNumber, Game> games_;
    std::unordered_map<std::string, RoundNumber> round_by_id_;
};

} // namespace till::backoffice_sim
