#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records.hpp"

namespace till::backoffice_sim {

// Every ticket sold, indexed by id, by seller (newest first) and by round.
class TicketBook {
public:
    struct ListPage {
        std::vector<const Ticket*> tickets;
        std::string cursor; // empty on the last page
    };

    bool contains(std::string_view id) const;
    bool cupon_taken(const std::string& cupon) const { return cupons_.contains(cupon); }

    Ticket& add(Ticket ticket);
    Ticket* find(std::string_view id);

    // The seller's tickets created in the period, newest first, from the position
    // that `cursor` names ("" for the start). Throws ApiError for a cursor this
    // book never handed out.
    ListPage page(const std::string& seller, const Period& period, std::size_t limit, std::string_view cursor) const;

    void for_each_in_period(const std::string& seller, const Period& period, const std::function<void(Ticket&)>& visit);
    void for_each_in_round(RoundNumber round, const std::function<void(Ticket&)>& visit);

    // Rounds up to `last` that have tickets, oldest first.
    std::vector<RoundNumber> rounds_with_tickets_up_to(RoundNumber last) const;

private:
    struct ListKey {
        Instant created_at;
        std::string id;
    };
    // Newest first; ties broken by id so that every key has one place.
    struct NewestFirst {
        bool operator()(const ListKey& left, const ListKey& right) const
        {
            if (left.created_at != right.created_at) {
                return left.created_at > right.created_at;
            }
            return left.id > right.id;
        }
    };
    using SellerIndex = std::set<ListKey, NewestFirst>;

    SellerIndex::const_iterator first_in_period(
        const SellerIndex& index, const Period& period, std::string_view cursor) const;

    std::unordered_map<std::string, Ticket> tickets_;
    std::unordered_set<std::string> cupons_;
    std::map<std::string, SellerIndex> by_seller_;
    std::map<RoundNumber, std::vector<std::string>> by_round_;
};

} // namespace till::backoffice_sim
