#include "commands/pdf/generate_keno4min_pdf.hpp"

#include "commands/command_error.hpp"
#include "pdf/games/keno4min.hpp"

namespace till::commands {

std::vector<std::uint8_t> generate_keno4min_pdf(const Keno4MinTicket& ticket,
                                                const PdfSettings& settings) {
    try {
        return pdf::games::build_keno4min_pdf(ticket, settings);
    } catch (const pdf::games::TicketPdfError& error) {
        throw CommandError(error.what());
    }
}

} // namespace till::commands
