#pragma once

#include <nlohmann/json.hpp>

#include "records.hpp"

namespace till::backoffice_sim {

// The records as the till reads them: camelCase keys, dates as ISO texts in UTC.

void to_json(nlohmann::json& json, const Bet& bet);
void to_json(nlohmann::json& json, const Ticket& ticket);
void to_json(nlohmann::json& json, const Game& game);
void to_json(nlohmann::json& json, const User& user);
void to_json(nlohmann::json& json, const Jackpot& jackpot);
void to_json(nlohmann::json& json, const GameJackpot& jackpot);
void to_json(nlohmann::json& json, const TicketPage& page);
void to_json(nlohmann::json& json, const Profit& profit);
void to_json(nlohmann::json& json, const Report& report);
void to_json(nlohmann::json& json, const PayAllResult& result);

} // namespace till::backoffice_sim
