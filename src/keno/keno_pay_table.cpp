/*
 * Turns the keno pay table into JSON, one array of ten multipliers for each hit count from 0 to
 * 10.
 */
#include "keno/keno_pay_table.hpp"

#include <nlohmann/json.hpp>

namespace till::keno {

nlohmann::json keno_pay_table_json()
{
    auto rows = nlohmann::json::array();
    for (const auto& row : KenoPayTable) {
        rows.push_back(row);
    }
    return rows;
}

} // namespace till::keno
