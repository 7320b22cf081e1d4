/*
 * Runs the simulated keno back office. Every public call takes the one lock, reads the clock once
 * and runs catch_up before it reads or changes anything. catch_up draws each round the schedule
 * says has ended, settles that round's pending tickets and feeds the club jackpots. Sales go
 * through place, which checks the id, the total and that the round is open, then stores the ticket
 * in the TicketBook. pay, cancel and pay_all move stored tickets between states, and takings
 * derives income and payouts from those same tickets. as_seen only shows a pending ticket whose
 * bets have closed as drawing; it stores nothing.
 */
#include "back_office.hpp"

#include <algorithm>
#include <numeric>

#include "api_error.hpp"
#include "ball_draw.hpp"
#include "secure_random.hpp"
#include "settlement.hpp"

namespace till::backoffice_sim {

namespace {

// Enough for the television's results and a day of short test rounds.
constexpr std::size_t kept_rounds = 1000;
// Length of the random numeric coupon; place and preload draw again until the TicketBook reports
// the coupon unused.
constexpr std::size_t cupon_digits = 12;

// The till makes ticket ids as ULIDs: 26 characters of Crockford's base 32, the
// first at most 7 so that the time fits in 48 bits.
bool is_ulid(std::string_view id)
{
    // Only upper-case letters are in the alphabet, so a lower-case ULID is refused with 400.
    static constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    // The alphabet check leaves only '0' to '7' as a first character that passes the `<= '7'`
    // comparison.
    return id.size() == 26 && id.front() <= '7'
        && std::ranges::all_of(id, [](char c) { return alphabet.find(c) != std::string_view::npos; });
}

// Starts from Pesos zero, so an empty bet list totals 0, which place then refuses.
Pesos total_of(const std::vector<Bet>& bets)
{
    return std::accumulate(
        bets.begin(), bets.end(), Pesos{0}, [](Pesos sum, const Bet& bet) { return sum + bet.money; });
}

} // namespace

// games_ keeps a reference to the schedule, so it is built from the member schedule_, declared
// before it, and not from the parameter, which ends with the constructor.
BackOffice::BackOffice(const UserDirectory& directory, RoundSchedule schedule)
    : schedule_(schedule),
      games_(schedule_, kept_rounds)
{
    // One jackpot per club of the directory; check_club treats a club missing from this map as
    // unknown (404).
    for (const Club& club : directory.clubs()) {
        jackpots_.emplace(club.id, ClubJackpot{club.jackpot});
    }
}

// Precondition: mutex_ is held. Rounds are drawn in ascending order, and last_drawn_ moves only
// after every draw, so no call ever sees a round drawn twice.
void BackOffice::catch_up(Instant now)
{
    const RoundNumber latest = schedule_.latest_drawn_round(now);
    if (latest > last_drawn_) {
        RoundNumber first = last_drawn_ + 1;
        // After a long idle spell only the recent rounds are drawn one by one; older
        // rounds are drawn only when tickets wait for them.
        if (latest - last_drawn_ > kept_rounds) {
            // Example: last_drawn_ 10 and latest 2015 give a gap of 2005 > 1000, so first = 2015 -
            // 1000 + 1 = 1016. Rounds 11 to 1015 are drawn only if they hold tickets, for instance
            // preloaded ones, and then all of 1016 to 2015 are drawn. Skipped rounds never get a
            // Game.
            first = latest - static_cast<RoundNumber>(kept_rounds) + 1;
            for (const RoundNumber round : tickets_.rounds_with_tickets_up_to(first - 1)) {
                // The TicketBook may list rounds already drawn; drawing one again would give its
                // tickets new balls and settle nothing.
                if (round > last_drawn_) {
                    draw_round(round);
                }
            }
        }
        for (RoundNumber round = first; round <= latest; ++round) {
            draw_round(round);
        }
        last_drawn_ = latest;
    }
    // Creates the active round's Game if needed, so its random id is fixed before any answer can
    // show it.
    games_.game(schedule_.active_round(now));
}

// Draws a round and settles it. Settlement runs before award_jackpots, so the jackpot can still
// turn a loss into a winning ticket.
void BackOffice::draw_round(RoundNumber round)
{
    const std::vector<int> balls = draw_balls();
    games_.record_draw(round, balls);
    tickets_.for_each_in_round(round, [&](Ticket& ticket) {
        // Every ticket of the round gets the balls, canceled ones included. Only pending tickets
        // are settled, so a canceled ticket keeps its refund in win.
        ticket.balls = balls;
        if (ticket.state == TicketState::pending) {
            ticket.win = prize_of(ticket.bets, balls);
            ticket.state = ticket.win > 0 ? TicketState::winning : TicketState::loss;
        }
    });
    award_jackpots(round);
}

// Runs once per drawn round for each club. Each club can win at most once per round.
void BackOffice::award_jackpots(RoundNumber round)
{
    for (auto& [club_id, jackpot] : jackpots_) {
        std::vector<Ticket*> playing;
        tickets_.for_each_in_round(round, [&](Ticket& ticket) {
            if (ticket.club_id == club_id && ticket.state != TicketState::canceled) {
                playing.push_back(&ticket);
            }
        });
        // This round's stakes are added before the due check, so they can be what lifts the value
        // to the drop point.
        Pesos stakes = 0;
        for (const Ticket* ticket : playing) {
            stakes += ticket->total;
        }
        jackpot.add_stakes(stakes);
        // With no playing ticket, a due jackpot is kept as it is and is awarded in the next round
        // that has tickets of that club.
        if (!jackpot.due() || playing.empty()) {
            continue;
        }
        // The winner is drawn uniformly among the club's non-canceled tickets of the round. The
        // jackpot comes on top of any prize in win, and a loss becomes winning.
        Ticket& winner = *playing[random_below(playing.size())];
        winner.jackpot = jackpot.award();
        winner.state = TicketState::winning;
        // Kept per club and round for game_jackpot. This map is never trimmed along with the game
        // history.
        jackpot_wins_[{club_id, round}] = {winner.cupon, winner.jackpot};
    }
}

// Works on a copy: the stored ticket stays pending until draw_round settles it. Example: bets have
// closed but the round has not ended yet, so the copy reads drawing.
Ticket BackOffice::as_seen(const Ticket& ticket, Instant now) const
{
    Ticket seen = ticket;
    if (seen.state == TicketState::pending && now > schedule_.times(seen.round).bets_close_at) {
        seen.state = TicketState::drawing;
    }
    return seen;
}

Game BackOffice::active_game()
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    // Uses the same moment as catch_up, so the active round shown is the one catch_up just
    // prepared.
    return games_.game(schedule_.active_round(moment));
}

Game BackOffice::latest_game()
{
    const std::scoped_lock lock(mutex_);
    catch_up(now());
    // The newest round catch_up has drawn.
    return games_.game(last_drawn_);
}

std::vector<Game> BackOffice::recent_games(std::size_t limit)
{
    const std::scoped_lock lock(mutex_);
    catch_up(now());
    std::vector<Game> recent;
    // Walks down from the newest drawn round, skipping rounds that have no Game. Example: limit 6
    // and last_drawn_ 500 give rounds 500 down to 495, newest first.
    for (RoundNumber round = last_drawn_; round >= 1 && recent.size() < limit; --round) {
        if (const Game* game = games_.find(round)) {
            recent.push_back(*game);
        }
    }
    return recent;
}

Game BackOffice::game(std::string_view id)
{
    const std::scoped_lock lock(mutex_);
    catch_up(now());
    // Only games still kept in the history can be found.
    const Game* found = games_.find_by_id(id);
    if (found == nullptr) {
        throw not_found("Partida no encontrada");
    }
    return *found;
}

// Precondition: mutex_ is held. A ticket of another club gets the same 404 as an unknown id, so
// the two cases look alike to the caller.
Ticket& BackOffice::club_ticket(const User& user, std::string_view id)
{
    Ticket* ticket = tickets_.find(id);
    if (ticket == nullptr || ticket->club_id != user.club_id) {
        throw not_found("Ticket no encontrado");
    }
    return *ticket;
}

Ticket BackOffice::ticket(const User& user, std::string_view id)
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    // The answer is a copy with the drawing state applied; nothing is stored.
    return as_seen(club_ticket(user, id), moment);
}

TicketPage BackOffice::tickets(const User& user, const Period& period, std::size_t limit, std::string_view cursor)
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    // Lists by the operator who sold the tickets, not by club; the cursor is passed through
    // unchanged.
    const TicketBook::ListPage listed = tickets_.page(user.user_id, period, limit, cursor);
    TicketPage page{listed.cursor, {}};
    for (const Ticket* ticket : listed.tickets) {
        page.tickets.push_back(as_seen(*ticket, moment));
    }
    return page;
}

// Precondition: mutex_ is held and catch_up has run at `now`. The checks run in a fixed order: id
// format (400), duplicate id (409), total of zero or less (400), round closed to bets (409). So a
// repeated id is refused before its bets are even checked.
Sale BackOffice::place(const User& seller, const std::string& new_id, std::vector<Bet> bets, Instant now)
{
    if (!is_ulid(new_id)) {
        throw bad_request("El identificador del ticket no es un ULID válido");
    }
    if (tickets_.contains(new_id)) {
        throw conflict("Ya existe un ticket con el identificador " + new_id);
    }
    const Pesos total = total_of(bets);
    if (total <= 0) {
        throw bad_request("El valor total del ticket debe ser mayor que cero");
    }
    const RoundNumber round = schedule_.active_round(now);
    // The active round may already have closed its bets before it ends; a sale at that point is
    // refused and not moved to the next round.
    if (!schedule_.takes_bets(round, now)) {
        throw conflict("La ronda #" + std::to_string(round) + " ya no recibe apuestas");
    }
    Ticket ticket;
    ticket.id = new_id;
    ticket.round = round;
    ticket.total = total;
    ticket.bets = std::move(bets);
    // The coupon is drawn again until it is unused, so no two stored tickets share one.
    do {
        ticket.cupon = random_digits(cupon_digits);
    } while (tickets_.cupon_taken(ticket.cupon));
    ticket.created_at = now;
    ticket.created_by = seller.user_id;
    ticket.club_id = seller.club_id;
    const Ticket& placed = tickets_.add(std::move(ticket));
    // The answer copies the bets stored on the ticket; the moved-from argument is empty by now.
    return {placed.cupon, placed.round, placed.bets};
}

Sale BackOffice::sell(const User& seller, const std::string& new_id, std::vector<Bet> bets)
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    return place(seller, new_id, std::move(bets), moment);
}

// Runs no catch_up and leaves last_drawn_ untouched, so the first request draws these rounds and
// settles the preloaded tickets. Rounds beyond the kept 1000 are still drawn because they hold
// tickets.
void BackOffice::preload(const User& seller, std::size_t count)
{
    static constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    // The rounds before the active one are drawn, and the tickets with them, at the first request.
    const RoundNumber drawn = schedule_.latest_drawn_round(moment);
    for (std::size_t i = 0; i < count; ++i) {
        Ticket ticket;
        do {
            // Each id is '0' followed by 25 characters from the alphabet, so it passes is_ulid; it
            // is drawn again on a collision.
            ticket.id = "0";
            while (ticket.id.size() < 26) {
                ticket.id += alphabet[random_below(alphabet.size())];
            }
        } while (tickets_.contains(ticket.id));
        // Spreads tickets over rounds 1 to drawn. Example: drawn 3 and count 5 give rounds 1, 2,
        // 3, 1, 2. With no drawn round yet, max with 1 keeps the modulo from being zero and puts
        // every ticket in round 1.
        ticket.round = 1 + static_cast<RoundNumber>(i % std::max<RoundNumber>(drawn, 1));
        // One bet on a single number from 1 to 80 with 500 as its money, matching the total.
        ticket.bets = {Bet{{static_cast<int>(1 + random_below(80))}, 500}};
        ticket.total = 500;
        do {
            ticket.cupon = random_digits(cupon_digits);
        } while (tickets_.cupon_taken(ticket.cupon));
        // The sale times rise toward now. Example: count 5 gives 500 ms ago for i 0 and 100 ms ago
        // for i 4, so list order follows i.
        ticket.created_at = moment - std::chrono::milliseconds{100} * static_cast<long long>(count - i);
        ticket.created_by = seller.user_id;
        ticket.club_id = seller.club_id;
        tickets_.add(std::move(ticket));
    }
}

Sale BackOffice::repeat(const User& seller, std::string_view ticket_id, const std::string& new_id)
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    // Copies the bets of any ticket of the seller's club, whatever its state, including canceled;
    // a new sale in the active round is then made under new_id.
    std::vector<Bet> bets = club_ticket(seller, ticket_id).bets;
    return place(seller, new_id, std::move(bets), moment);
}

Ticket BackOffice::pay(const User& cashier, std::string_view id)
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    Ticket& ticket = club_ticket(cashier, id);
    // The state is judged on the as_seen copy, so a pending ticket whose bets have closed gets the
    // "not yet drawn" message. Only winning goes on.
    switch (as_seen(ticket, moment).state) {
    case TicketState::winning:
        break;
    case TicketState::payed:
        throw conflict("El ticket ya fue pagado");
    case TicketState::canceled:
        throw conflict("El ticket está cancelado");
    case TicketState::loss:
        throw conflict("El ticket no tiene premio");
    case TicketState::pending:
    case TicketState::drawing:
        throw conflict("El ticket aún no ha sido sorteado");
    }
    // The change is written to the stored ticket, and the returned copy carries it.
    ticket.state = TicketState::payed;
    ticket.date_pay = moment;
    ticket.payed_by = cashier.user_name;
    return ticket;
}

Ticket BackOffice::cancel(const User& cashier, std::string_view id)
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    Ticket& ticket = club_ticket(cashier, id);
    // Only pending tickets whose round still takes bets can be canceled.
    switch (as_seen(ticket, moment).state) {
    case TicketState::pending:
        break;
    case TicketState::drawing:
        throw conflict("La ronda del ticket ya cerró sus apuestas");
    case TicketState::canceled:
        throw conflict("El ticket ya está cancelado");
    case TicketState::loss:
    case TicketState::winning:
    case TicketState::payed:
        throw conflict("Solo se pueden cancelar tickets pendientes");
    }
    // The stake goes back to the customer: the till shows it as the ticket's prize.
    ticket.state = TicketState::canceled;
    // takings skips canceled tickets, so this refund never counts as paid out.
    ticket.win = ticket.total;
    ticket.date_pay = moment;
    return ticket;
}

PayAllResult BackOffice::pay_all(const User& cashier, const Period& period)
{
    const std::scoped_lock lock(mutex_);
    const Instant moment = now();
    catch_up(moment);
    PayAllResult result;
    // Covers only tickets sold by this cashier in the period. It reads the stored state, which
    // as_seen never turns into winning. A winning ticket is paid once, because it becomes payed.
    tickets_.for_each_in_period(cashier.user_id, period, [&](Ticket& ticket) {
        if (ticket.state != TicketState::winning) {
            return;
        }
        ticket.state = TicketState::payed;
        ticket.date_pay = moment;
        ticket.payed_by = cashier.user_name;
        ++result.tickets_paid;
        // Counts the jackpot with the prize, unlike takings, which counts only win.
        result.total_paid += ticket.win + ticket.jackpot;
    });
    return result;
}

// Precondition: mutex_ is held and catch_up has run. Example: one 1000 ticket payed with win 3000,
// one 500 loss and one 700 canceled give income 1500, paid 3000 and profits -1500. Winning tickets
// not yet payed add nothing to paid.
Report BackOffice::takings(const User& user, const Period& period)
{
    // The till's own arithmetic: a sale takes in its total, a cancel gives it back,
    // a payment gives out the prize; jackpots come from the club's fund, not the till.
    Report report;
    tickets_.for_each_in_period(user.user_id, period, [&](Ticket& ticket) {
        if (ticket.state == TicketState::canceled) {
            return;
        }
        report.income += ticket.total;
        if (ticket.state == TicketState::payed) {
            report.paid += ticket.win;
        }
    });
    report.profits = report.income - report.paid;
    return report;
}

Profit BackOffice::profit(const User& user, const Period& period)
{
    const std::scoped_lock lock(mutex_);
    catch_up(now());
    const Report report = takings(user, period);
    // The first field is the user's credit less the period's profits. Example: credit 10000 and
    // profits 1500 give 8500.
    return {user.credit - report.profits, report.profits};
}

Report BackOffice::report(const User& user, const Period& period)
{
    const std::scoped_lock lock(mutex_);
    catch_up(now());
    return takings(user, period);
}

void BackOffice::check_club(const User& user, std::string_view club_id) const
{
    // Existence is checked first, so another club's id gets 403 and an unknown id gets 404.
    if (!jackpots_.contains(club_id)) {
        throw not_found("Club no encontrado");
    }
    if (club_id != user.club_id) {
        throw forbidden("No tiene acceso a este club");
    }
}

Jackpot BackOffice::jackpot(const User& user, std::string_view club_id)
{
    const std::scoped_lock lock(mutex_);
    catch_up(now());
    check_club(user, club_id);
    // find cannot miss here: check_club has just confirmed the key.
    return jackpots_.find(club_id)->second.record();
}

GameJackpot BackOffice::game_jackpot(const User& user, std::string_view club_id, std::string_view game_id)
{
    const std::scoped_lock lock(mutex_);
    catch_up(now());
    check_club(user, club_id);
    const Game* game = games_.find_by_id(game_id);
    if (game == nullptr) {
        throw not_found("Partida no encontrada");
    }
    // The game must still be in the history. A round with no win for this club gives a default
    // GameJackpot, not an error.
    const auto won = jackpot_wins_.find({std::string{club_id}, game->round});
    return won == jackpot_wins_.end() ? GameJackpot{} : won->second;
}

} // namespace till::backoffice_sim
