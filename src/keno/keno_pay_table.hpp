#pragma once

#include <array>
#include <cstddef>

#include <nlohmann/json_fwd.hpp>

namespace till::keno {

// Multipliers of a keno bet line: row = hits (0 to 10), column = picks - 1 (picks 1
// to 10); 0 pays nothing. The front end holds the same table value for value.
using KenoPayRow = std::array<double, 10>;
inline constexpr std::array<KenoPayRow, 11> KenoPayTable{{
    {0, 0, 0, 0, 0, 0, 1, 1, 2, 2},
    {3.5, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 10, 2, 1, 1, 0, 0, 0, 0, 0},
    {0, 0, 50, 10, 3, 2, 2, 0, 0, 0},
    {0, 0, 0, 100, 20, 15, 4, 5, 1, 0},
    {0, 0, 0, 0, 150, 60, 20, 15, 10, 5},
    {0, 0, 0, 0, 0, 500, 80, 50, 25, 30},
    {0, 0, 0, 0, 0, 0, 1000, 200, 125, 100},
    {0, 0, 0, 0, 0, 0, 0, 2000, 1000, 300},
    {0, 0, 0, 0, 0, 0, 0, 0, 5000, 2000},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 10000},
}};

// The multiplier of a line with `picks` numbers of which `hits` were drawn; 0 for a
// combination outside the table.
constexpr double keno_multiplier(std::size_t picks, std::size_t hits)
{
    if (picks < 1 || picks > KenoPayRow{}.size() || hits >= KenoPayTable.size()) {
        return 0;
    }
    return KenoPayTable[hits][picks - 1];
}

// The highest multiplier a line of `picks` numbers can win: all of them drawn.
constexpr double keno_highest_multiplier(std::size_t picks) { return keno_multiplier(picks, picks); }

// The table as 11 arrays of 10 numbers, row by row.
nlohmann::json keno_pay_table_json();

} // namespace till::keno
