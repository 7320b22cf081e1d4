#pragma once

#include <cstdint>
#include <vector>

#include "keno/records.hpp"

namespace till::commands::pdf {

// The work of the command generate_keno4min_pdf: the ticket's PDF bytes. Runs on a
// blocking worker; safe from any thread. Throws CommandError with the answer text.
std::vector<std::uint8_t> generate_keno4min_pdf(const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings);

} // namespace till::commands::pdf
