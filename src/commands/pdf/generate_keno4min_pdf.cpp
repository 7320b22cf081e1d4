/*
 * Builds the Keno ticket PDF and turns the builder's TicketPdfError into a CommandError whose text
 * reaches the page. Any other exception passes through unchanged.
 */
#include "commands/pdf/generate_keno4min_pdf.hpp"

#include "commands/command_error.hpp"
#include "pdf/games/keno4min.hpp"

namespace till::commands::pdf {

std::vector<std::uint8_t> generate_keno4min_pdf(const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings)
{
    try {
        return till::pdf::games::build_keno4min_pdf(ticket, settings);
    } catch (const till::pdf::games::TicketPdfError& error) {
        throw CommandError(error.what());
    }
}

} // namespace till::commands::pdf
