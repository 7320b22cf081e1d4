/*
 * Records the keno rounds by number and by random id. game creates a round's record on first need,
 * with its schedule times, and record_draw attaches the balls to it. Each insertion trims the map
 * back to capacity by dropping the lowest round numbers, and both indexes are kept in step.
 */
#include "game_history.hpp"

#include "secure_random.hpp"

namespace till::backoffice_sim {

GameHistory::GameHistory(const RoundSchedule& schedule, std::size_t capacity) : schedule_(schedule), capacity_(capacity)
{
}

const Game& GameHistory::game(RoundNumber round)
{
    if (const auto found = games_.find(round); found != games_.end()) {
        return found->second;
    }
    Game game;
    // A random 12-digit hex id.
    game.id = random_hex(12);
    game.round = round;
    game.times = schedule_.times(round);
    game.created_at = game.times.start_at;
    round_by_id_.emplace(game.id, round);
    const Game& stored = games_.emplace(round, std::move(game)).first->second;
    // The round just created is spared, even when it is the lowest: an old round drawn late for
    // its tickets drops the next-lowest round instead.
    forget_oldest_except(round);
    return stored;
}

const Game* GameHistory::find_by_id(std::string_view id) const
{
    const auto found = round_by_id_.find(std::string{id});
    return found == round_by_id_.end() ? nullptr : find(found->second);
}

const Game* GameHistory::find(RoundNumber round) const
{
    const auto found = games_.find(round);
    return found == games_.end() ? nullptr : &found->second;
}

void GameHistory::record_draw(RoundNumber round, std::vector<int> balls)
{
    // Creates the record if the round is not known yet, so at() below cannot throw.
    game(round);
    games_.at(round).balls = std::move(balls);
}

void GameHistory::forget_oldest_except(RoundNumber kept)
{
    // games_ is ordered by round number, so begin() is the lowest round.
    auto oldest = games_.begin();
    while (games_.size() > capacity_) {
        if (oldest->first == kept) {
            ++oldest;
            continue;
        }
        // The id index is erased together with the round, so find_by_id never points at a missing
        // round.
        round_by_id_.erase(oldest->second.id);
        oldest = games_.erase(oldest);
    }
}

} // namespace till::backoffice_sim
