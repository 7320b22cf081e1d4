#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "records.hpp"

namespace till::backoffice_sim {

// Readers of what a request carries. Each throws ApiError 400 with a message that
// says what is wrong, so bad input is refused before it reaches the business.

// The request body as a JSON object; an empty body counts as {}.
nlohmann::json read_json_object(const std::string& body);

// A non-empty text field of a JSON object.
std::string read_text(const nlohmann::json& object, const char* key);

// A period from two ISO 8601 values named `start_key` and `end_key`.
Period read_period(const std::optional<std::string>& start, const std::optional<std::string>& end,
    std::string_view start_key, std::string_view end_key);

// A whole number from 1 to `maximum`; `fallback` when absent.
std::size_t read_limit(const std::optional<std::string>& text, std::size_t fallback, std::size_t maximum);

// The `bets` of a sale: 1 to 100 lines, each 1 to 10 distinct numbers from 1 to 80
// and a stake in whole pesos.
std::vector<Bet> read_bets(const nlohmann::json& body);

} // namespace till::backoffice_sim
