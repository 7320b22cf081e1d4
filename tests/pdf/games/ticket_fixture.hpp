/*
 * Builds the fixed ticket, the bets and the PDF settings that the ticket layout tests share, so
 * each test states only the bets or settings it varies.
 */
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "keno/records.hpp"

// The smallest tickets and settings that show each layout rule.
namespace till::pdf::testing {

inline keno::Keno4MinTicket ticket_with(std::vector<keno::Bet> bets)
{
    using namespace std::chrono;
    keno::Keno4MinTicket ticket;
    ticket.id = "01JNQ3ZK8X9V2M4T6B7C8D9E0F";
    ticket.round = 4711;
    ticket.cupon = "000123-4567";
    // Five minutes past midnight UTC, the same instant the date formatting test prints.
    ticket.created_at = sys_days{March / 2 / 2025} + minutes(5);
    ticket.bets = std::move(bets);
    return ticket;
}

inline keno::Bet bet_of(std::size_t count, double money)
{
    keno::Bet bet;
    // The picks are 1 to count in order, so a count of 0 gives a bet with no numbers.
    for (std::uint32_t n = 1; n <= count; ++n) {
        bet.nums.push_back(n);
    }
    bet.money = money;
    return bet;
}

struct SettingsCase {
    // Defaults are an 80-wide printer with the logo off, the tips QR on, show_info off and an
    // empty info text.
    double width = 80;
    bool disable_logo = true;
    bool disable_tips_qr = false;
    bool show_info = false;
    std::string text_info;
};

inline keno::PdfSettings settings_of(const SettingsCase& c)
{
    keno::PdfSettings settings;
    settings.printer.width = c.width;
    settings.ticket.disable_logo = c.disable_logo;
    settings.ticket.disable_tips_qr = c.disable_tips_qr;
    settings.ticket.show_info = c.show_info;
    settings.ticket.text_info = c.text_info;
    return settings;
}

} // namespace till::pdf::testing
