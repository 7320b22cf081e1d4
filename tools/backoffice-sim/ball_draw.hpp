#pragma once

#include <vector>

namespace till::backoffice_sim {

inline constexpr int lowest_ball = 1;
inline constexpr int highest_ball = 80;
inline constexpr int balls_per_draw = 20;

// Twenty distinct balls from 1 to 80 in the order drawn, from the cryptographic
// random source.
std::vector<int> draw_balls();

} // namespace till::backoffice_sim
