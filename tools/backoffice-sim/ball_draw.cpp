#include "ball_draw.hpp"

#include <numeric>
#include <utility>

#include "secure_random.hpp"

namespace till::backoffice_sim {

std::vector<int> draw_balls()
{
    // A partial Fisher-Yates shuffle: each pick comes from the balls still in the drum.
    std::vector<int> drum(highest_ball - lowest_ball + 1);
    std::iota(drum.begin(), drum.end(), lowest_ball);
    for (std::size_t i = 0; i < balls_per_draw; ++i) {
        const std::size_t pick = i + random_below(drum.size() - i);
        std::swap(drum[i], drum[pick]);
    }
    drum.resize(balls_per_draw);
    return drum;
}

} // namespace till::backoffice_sim
