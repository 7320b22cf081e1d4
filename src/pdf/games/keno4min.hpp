#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/records.hpp"

namespace till::pdf::games {

// Why a ticket could not be laid out; what() is the whole answer text.
class TicketPdfError : public std::runtime_error {
  public:
    enum class Kind { Pdf, Qr };

    static TicketPdfError pdf(const std::string& writer_message) {
        return {Kind::Pdf, "PDF error: " + writer_message};
    }
    static TicketPdfError qr(const std::string& encoder_message) {
        return {Kind::Qr, "QR code error: " + encoder_message};
    }

    Kind kind() const { return kind_; }

  private:
    TicketPdfError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    Kind kind_;
};

// The ticket as a one-page PDF, as wide as the paper and as high as its content.
// Safe from any thread. Throws TicketPdfError.
std::vector<std::uint8_t> build_keno4min_pdf(const commands::Keno4MinTicket& ticket,
                                             const commands::PdfSettings& settings);

} // namespace till::pdf::games
