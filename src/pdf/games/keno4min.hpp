#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "keno/records.hpp"

namespace till::pdf::games {

// Why a ticket could not be laid out; what() is the whole answer text.
class TicketPdfError : public std::runtime_error {
public:
    enum class Kind { Pdf, Qr };

    static TicketPdfError pdf(const std::string& writer_message) { return {Kind::Pdf, "PDF error: " + writer_message}; }
    static TicketPdfError qr(const std::string& encoder_message)
    {
        return {Kind::Qr, "QR code error: " + encoder_message};
    }

    Kind kind() const { return kind_; }

private:
    TicketPdfError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) { }
    Kind kind_;
};

class OnceDecodedLogo;

// The narrowest and widest paper a ticket is laid out on: PDF's least and greatest
// page sides, 3 points (about 1.06 mm) and 14,400 points (200 inches, 5080 mm).
inline constexpr double least_paper_width_points = 3;
inline constexpr double greatest_paper_width_mm = 5080;

// The ticket as a one-page PDF, as wide as the paper and as high as its content,
// with the operator's logo (LOGO_IMAGE). Safe from any thread. Throws TicketPdfError,
// of kind Pdf also for a paper width outside the range above or not a number.
std::vector<std::uint8_t> build_keno4min_pdf(const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings);

// The same with another logo in its place.
std::vector<std::uint8_t> build_keno4min_pdf(
    const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings, const OnceDecodedLogo& logo);

} // namespace till::pdf::games
