/*
 * Turns request bodies and query values into checked values, throwing bad_request with a Spanish
 * message on the first thing found wrong. Numbers from JSON pass through whole_number, which also
 * accepts integral floats. Sale lines go through read_line, one for each entry of bets, with the
 * caps below bounding lines, picks and stakes.
 */
#include "request_reading.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "api_error.hpp"
#include "ball_draw.hpp"
#include "iso_time.hpp"

namespace till::backoffice_sim {

namespace {

constexpr std::size_t max_lines = 100;
constexpr std::size_t max_picks = 10;
// Keeps every prize (stake x 10000 x lines) inside 64-bit integers.
constexpr Pesos max_stake = 1'000'000'000'000;

std::optional<std::int64_t> whole_number(const nlohmann::json& value)
{
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

Bet read_line(const nlohmann::json& line)
{
    // A line must be an object whose nums is an array of 1 to max_picks entries; a missing or
    // non-array nums fails the same check.
    if (!line.is_object() || !line.contains("nums") || !line["nums"].is_array() || line["nums"].empty()
        || line["nums"].size() > max_picks) {
        throw bad_request("Cada línea necesita de 1 a 10 números (nums)");
    }
    Bet bet;
    for (const auto& value : line["nums"]) {
        const auto number = whole_number(value);
        if (!number || *number < lowest_ball || *number > highest_ball) {
            throw bad_request("Los números deben ser enteros del 1 al 80");
        }
        // A linear search is enough with at most ten picks; [3, 3] is refused.
        if (std::ranges::find(bet.nums, *number) != bet.nums.end()) {
            throw bad_request("Los números de una línea no pueden repetirse");
        }
        bet.nums.push_back(static_cast<int>(*number));
    }
    // A missing money field reads as nothing and fails like a bad one, while a stake of zero is
    // accepted.
    const auto money = line.contains("money") ? whole_number(line["money"]) : std::nullopt;
    if (!money || *money < 0 || *money > max_stake) {
        throw bad_request(
            "El valor de cada línea (money) debe ser un número entero de pesos entre 0 y " + std::to_string(max_stake));
    }
    bet.money = *money;
    return bet;
}

} // namespace

nlohmann::json read_json_object(const std::string& body)
{
    if (body.empty()) {
        return nlohmann::json::object();
    }
    // Parsing with exceptions off yields a discarded value on bad text, and arrays or scalars are
    // refused as well, so a caller gets an object or an exception.
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        throw bad_request("El cuerpo de la solicitud no es un objeto JSON válido");
    }
    return parsed;
}

std::string read_text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    // An empty string counts as missing, as does a value of any other type.
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
        throw bad_request(std::string{"Falta el campo "} + key);
    }
    return found->get<std::string>();
}

Period read_period(const std::optional<std::string>& start, const std::optional<std::string>& end,
    std::string_view start_key, std::string_view end_key)
{
    const auto read_one = [](const std::optional<std::string>& text, std::string_view key) {
        if (!text || text->empty()) {
            throw bad_request("Falta el parámetro " + std::string{key});
        }
        const auto instant = parse_iso(*text);
        if (!instant) {
            throw bad_request("La fecha " + std::string{key} + " no es una fecha ISO 8601 válida");
        }
        return *instant;
    };
    // The braced list reads start before end, so a missing start is reported before a bad end;
    // equal start and end pass.
    const Period period{read_one(start, start_key), read_one(end, end_key)};
    if (period.start > period.end) {
        throw bad_request("La fecha de inicio es posterior a la fecha de fin");
    }
    return period;
}

std::size_t read_limit(const std::optional<std::string>& text, std::size_t fallback, std::size_t maximum)
{
    if (!text) {
        return fallback;
    }
    std::size_t limit = 0;
    // from_chars takes no sign or spaces, and a trailing character fails the end check. With
    // maximum 100, "50" gives 50, while "50x", "0" and "101" are refused, and overflow sets an
    // error code.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), limit);
    if (error != std::errc{} || end != text->data() + text->size() || limit < 1 || limit > maximum) {
        throw bad_request("El parámetro limit debe ser un número entero del 1 al " + std::to_string(maximum));
    }
    return limit;
}

std::vector<Bet> read_bets(const nlohmann::json& body)
{
    const auto bets = body.find("bets");
    if (bets == body.end() || !bets->is_array() || bets->empty()) {
        throw bad_request("El ticket necesita al menos una línea de apuesta (bets)");
    }
    // The line count is checked before any line is read.
    if (bets->size() > max_lines) {
        throw bad_request("Un ticket admite como máximo " + std::to_string(max_lines) + " líneas");
    }
    std::vector<Bet> lines;
    for (const auto& line : *bets) {
        lines.push_back(read_line(line));
    }
    return lines;
}

} // namespace till::backoffice_sim
