/*
 * Plain records that the simulator stores and serves: money in whole pesos as 64-bit integers,
 * times as millisecond UTC instants, and rounds as RoundNumber from the schedule.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "iso_time.hpp"
#include "round_schedule.hpp"

namespace till::backoffice_sim {

using Pesos = std::int64_t;

// One line of a ticket: the picked numbers, which read_bets leaves as 1 to 10 distinct values from
// 1 to 80, and the stake.
struct Bet {
    std::vector<int> nums;
    Pesos money = 0;
};

// DRAWING is not stored: a PENDING ticket reads as DRAWING once its round's bets
// have closed.
enum class TicketState { pending, drawing, loss, winning, canceled, payed };

const char* state_name(TicketState state);

struct Ticket {
    std::string id;
    TicketState state = TicketState::pending;
    RoundNumber round = 0;
    Pesos total = 0;
    Pesos win = 0;
    Pesos jackpot = 0;
    std::vector<int> balls;
    std::vector<Bet> bets;
    std::string cupon;
    Instant created_at;
    std::string created_by;
    std::string club_id;
    // When these are empty, the JSON output leaves out datePay and payedBy.
    std::optional<Instant> date_pay;
    std::optional<std::string> payed_by;
};

struct Game {
    std::string id;
    RoundNumber round = 0;
    std::vector<int> balls;
    RoundTimes times;
    Instant created_at;
};

struct User {
    std::string user_id;
    std::string user_name;
    std::string role;
    bool is_active = false;
    std::string club_id;
    std::string username;
    Pesos credit = 0; // opening balance of the seller's account with the company
};

struct Jackpot {
    Pesos min = 0;
    Pesos max = 0;
    Pesos value = 0;
};

struct GameJackpot {
    std::string cupon;
    Pesos value = 0;
};

struct Period {
    Instant start;
    Instant end;

    // Both ends count as inside, so a period whose start equals its end holds that one instant.
    bool contains(Instant instant) const { return start <= instant && instant <= end; }
};

struct TicketPage {
    std::string cursor;
    std::vector<Ticket> tickets;
};

struct Profit {
    Pesos balance = 0;
    Pesos profit = 0;
};

struct Report {
    Pesos income = 0;
    Pesos paid = 0;
    Pesos profits = 0;
};

// tickets_paid counts tickets, so it is a plain integer rather than Pesos.
struct PayAllResult {
    std::int64_t tickets_paid = 0;
    Pesos total_paid = 0;
};

struct Sale {
    std::string cupon;
    RoundNumber round = 0;
    std::vector<Bet> bets;
};

} // namespace till::backoffice_sim
