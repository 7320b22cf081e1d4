#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace till::keno {

// The records that page script sends with the ticket commands. Every field is
// required; each record is read from a JSON object (unknown keys skipped) or from a
// JSON array of its fields in declaration order.

struct Bet {
    std::vector<std::uint32_t> nums;
    double money = 0;
};

struct Keno4MinTicket {
    std::string id;
    std::uint32_t round = 0;
    std::string cupon;
    std::chrono::sys_time<std::chrono::nanoseconds> created_at; // UTC
    std::vector<Bet> bets;
};

struct PrinterSettings {
    double width = 0; // paper width in millimetres
};

struct TicketSettings {
    bool disable_logo = false;
    bool disable_tips_qr = false;
    bool show_info = false;
    std::string text_info;
};

struct PdfSettings {
    PrinterSettings printer;
    TicketSettings ticket;
};

// A value that a record reader cannot take; what() is the reader's text.
struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Keno4MinTicket read_keno4min_ticket(const nlohmann::json& value);
PdfSettings read_pdf_settings(const nlohmann::json& value);

} // namespace till::keno
