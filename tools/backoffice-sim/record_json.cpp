/*
 * Turns the simulator's records into the JSON bodies the till reads, one to_json overload per
 * record. nlohmann::json finds these overloads by argument lookup, so vectors of bets, tickets or
 * profits nest through the other overloads.
 */
#include "record_json.hpp"

namespace till::backoffice_sim {

// The nums keep the order they are stored in.
void to_json(nlohmann::json& json, const Bet& bet) { json = {{"nums", bet.nums}, {"money", bet.money}}; }

void to_json(nlohmann::json& json, const Ticket& ticket)
{
    // Ticket::club_id is not written out, and the state goes out as its upper-case name from
    // state_name.
    json = {
        {"id", ticket.id},
        {"state", state_name(ticket.state)},
        {"round", ticket.round},
        {"total", ticket.total},
        {"win", ticket.win},
        {"jackpot", ticket.jackpot},
        {"balls", ticket.balls},
        {"bets", ticket.bets},
        {"cupon", ticket.cupon},
        {"createdAt", format_iso(ticket.created_at)},
        {"createdBy", ticket.created_by},
    };
    // An unpaid ticket has no datePay or payedBy key at all, rather than a null value.
    if (ticket.date_pay) {
        json["datePay"] = format_iso(*ticket.date_pay);
    }
    if (ticket.payed_by) {
        json["payedBy"] = *ticket.payed_by;
    }
}

void to_json(nlohmann::json& json, const Game& game)
{
    // The three round times come from the game's RoundTimes, each written as a UTC ISO text.
    json = {
        {"id", game.id},
        {"round", game.round},
        {"balls", game.balls},
        {"startAt", format_iso(game.times.start_at)},
        {"betsCloseAt", format_iso(game.times.bets_close_at)},
        {"endAt", format_iso(game.times.end_at)},
        {"createdAt", format_iso(game.created_at)},
    };
}

void to_json(nlohmann::json& json, const User& user)
{
    // club_id and username sit inside metadata with snake_case keys, unlike the other keys, and
    // the credit field is not sent.
    json = {
        {"userId", user.user_id},
        {"userName", user.user_name},
        {"role", user.role},
        {"isActive", user.is_active},
        {"metadata", {{"club_id", user.club_id}, {"username", user.username}}},
    };
}

void to_json(nlohmann::json& json, const Jackpot& jackpot)
{
    json = {{"min", jackpot.min}, {"max", jackpot.max}, {"value", jackpot.value}};
}

void to_json(nlohmann::json& json, const GameJackpot& jackpot)
{
    json = {{"cupon", jackpot.cupon}, {"value", jackpot.value}};
}

void to_json(nlohmann::json& json, const TicketPage& page)
{
    json = {{"cursor", page.cursor}, {"tickets", page.tickets}};
}

void to_json(nlohmann::json& json, const Profit& profit)
{
    json = {{"balance", profit.balance}, {"profit", profit.profit}};
}

void to_json(nlohmann::json& json, const Report& report)
{
    json = {{"income", report.income}, {"paid", report.paid}, {"profits", report.profits}};
}

void to_json(nlohmann::json& json, const PayAllResult& result)
{
    json = {{"ticketsPaid", result.tickets_paid}, {"totalPaid", result.total_paid}};
}

} // namespace till::backoffice_sim
