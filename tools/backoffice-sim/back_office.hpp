#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "club_jackpot.hpp"
#include "game_history.hpp"
#include "records.hpp"
#include "round_schedule.hpp"
#include "ticket_book.hpp"
#include "user_directory.hpp"

namespace till::backoffice_sim {

// The keno business of the simulated service: rounds on the schedule, their draws,
// ticket sales and their settlement, payments, takings and the club jackpots.
// Rounds are drawn when the first request after their end arrives, so every answer
// sees the state the clock says it should. Safe from any thread: one lock guards all.
// Rule violations throw ApiError with the message the till shows.
class BackOffice {
public:
    BackOffice(const UserDirectory& directory, RoundSchedule schedule);

    Game active_game();
    Game latest_game();
    std::vector<Game> recent_games(std::size_t limit);
    Game game(std::string_view id);

    Ticket ticket(const User& user, std::string_view id);
    TicketPage tickets(const User& user, const Period& period, std::size_t limit, std::string_view cursor);

    Sale sell(const User& seller, const std::string& new_id, std::vector<Bet> bets);
    // Puts `count` one-line tickets of 500 pesos into the seller's shift, sold over the
    // last count × 100 ms in the rounds drawn before the service started, so that a
    // till can begin a long shift at once. Before the first request only.
    void preload(const User& seller, std::size_t count);
    Sale repeat(const User& seller, std::string_view ticket_id, const std::string& new_id);
    Ticket pay(const User& cashier, std::string_view id);
    Ticket cancel(const User& cashier, std::string_view id);
    PayAllResult pay_all(const User& cashier, const Period& period);

    Profit profit(const User& user, const Period& period);
    Report report(const User& user, const Period& period);

    Jackpot jackpot(const User& user, std::string_view club_id);
    GameJackpot game_jackpot(const User& user, std::string_view club_id, std::string_view game_id);

private:
    void catch_up(Instant now);
    void draw_round(RoundNumber round);
    void award_jackpots(RoundNumber round);
    Ticket as_seen(const Ticket& ticket, Instant now) const;
    Ticket& club_ticket(const User& user, std::string_view id);
    Sale place(const User& seller, const std::string& new_id, std::vector<Bet> bets, Instant now);
    void check_club(const User& user, std::string_view club_id) const;
    Report takings(const User& user, const Period& period);

    std::mutex mutex_;
    RoundSchedule schedule_;
    GameHistory games_;
    TicketBook tickets_;
    std::map<std::string, ClubJackpot, std::less<>> jackpots_;
    std::map<std::pair<std::string, RoundNumber>, GameJackpot> jackpot_wins_;
    RoundNumber last_drawn_ = 0;
};

} // namespace till::backoffice_sim
