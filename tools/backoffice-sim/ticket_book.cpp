/*
 * Keeps every sold ticket in one map by id, with side indexes filled by add: a per-seller set
 * ordered newest first, a per-round id list in sale order, and a set of cupons. Listing walks a
 * seller's set from the newest ticket no later than the period's end and stops at the first one
 * older than its start. Each page ends with a cursor naming its last ticket, and the next call
 * resumes just after that key.
 */
#include "ticket_book.hpp"

#include <charconv>
#include <cstdint>

#include "api_error.hpp"

namespace till::backoffice_sim {

namespace {

// A cursor names the last ticket of a page: "<creation time in ms>_<ticket id>".
std::string cursor_of(const Ticket& ticket)
{
    return std::to_string(ticket.created_at.time_since_epoch().count()) + "_" + ticket.id;
}

} // namespace

bool TicketBook::contains(std::string_view id) const { return tickets_.contains(std::string{id}); }

Ticket& TicketBook::add(Ticket ticket)
{
    // The indexes are filled from fields of `ticket` before it is moved into the map, and the id
    // is copied first for the same reason.
    by_seller_[ticket.created_by].insert({ticket.created_at, ticket.id});
    by_round_[ticket.round].push_back(ticket.id);
    cupons_.insert(ticket.cupon);
    const std::string id = ticket.id;
    return tickets_.emplace(id, std::move(ticket)).first->second;
}

Ticket* TicketBook::find(std::string_view id)
{
    const auto found = tickets_.find(std::string{id});
    return found == tickets_.end() ? nullptr : &found->second;
}

TicketBook::SellerIndex::const_iterator TicketBook::first_in_period(
    const SellerIndex& index, const Period& period, std::string_view cursor) const
{
    // "\x7f" sorts after every id, so the search key stands before all tickets of `end`.
    const auto period_start = index.lower_bound({period.end, "\x7f"});
    if (cursor.empty()) {
        return period_start;
    }
    // Splits at the first underscore, so ids that contain underscores survive; the part before it
    // must be nothing but a whole number of milliseconds.
    const auto separator = cursor.find('_');
    std::int64_t milliseconds = 0;
    const bool well_formed = separator != std::string_view::npos
        && std::from_chars(cursor.data(), cursor.data() + separator, milliseconds).ptr == cursor.data() + separator;
    if (!well_formed) {
        throw bad_request("Cursor inválido");
    }
    const ListKey after{Instant{std::chrono::milliseconds{milliseconds}}, std::string{cursor.substr(separator + 1)}};
    // A cursor must name a key that is in this seller's index, so a cursor taken from another
    // seller's list is refused.
    if (!index.contains(after)) {
        throw bad_request("Cursor inválido");
    }
    // A cursor newer than the period's end cannot lie inside the period, so listing starts over
    // from the period's newest ticket.
    return after.created_at > period.end ? period_start : index.upper_bound(after);
}

TicketBook::ListPage TicketBook::page(
    const std::string& seller, const Period& period, std::size_t limit, std::string_view cursor) const
{
    ListPage page;
    static const SellerIndex no_tickets;
    const auto seller_index = by_seller_.find(seller);
    const SellerIndex& index = seller_index == by_seller_.end() ? no_tickets : seller_index->second;
    auto position = first_in_period(index, period, cursor);
    for (; position != index.end() && position->created_at >= period.start && page.tickets.size() < limit; ++position) {
        page.tickets.push_back(&tickets_.at(position->id));
    }
    // A cursor is given only when another in-period ticket follows; with limit 2 and three tickets
    // the first page names the second ticket, and with exactly two tickets there is no cursor.
    const bool more = position != index.end() && position->created_at >= period.start;
    if (more && !page.tickets.empty()) {
        page.cursor = cursor_of(*page.tickets.back());
    }
    return page;
}

void TicketBook::for_each_in_period(
    const std::string& seller, const Period& period, const std::function<void(Ticket&)>& visit)
{
    const auto seller_index = by_seller_.find(seller);
    if (seller_index == by_seller_.end()) {
        return;
    }
    const SellerIndex& index = seller_index->second;
    for (auto position = index.lower_bound({period.end, "\x7f"});
         position != index.end() && position->created_at >= period.start; ++position) {
        visit(tickets_.at(position->id));
    }
}

void TicketBook::for_each_in_round(RoundNumber round, const std::function<void(Ticket&)>& visit)
{
    const auto found = by_round_.find(round);
    if (found == by_round_.end()) {
        return;
    }
    for (const auto& id : found->second) {
        visit(tickets_.at(id));
    }
}

std::vector<RoundNumber> TicketBook::rounds_with_tickets_up_to(RoundNumber last) const
{
    std::vector<RoundNumber> rounds;
    // by_round_ is ordered by round number, so the walk stops at the first round past `last`.
    for (auto position = by_round_.begin(); position != by_round_.end() && position->first <= last; ++position) {
        rounds.push_back(position->first);
    }
    return rounds;
}

} // namespace till::backoffice_sim
