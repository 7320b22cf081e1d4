#pragma once

#include <cstdint>
#include <vector>

#include "commands/records.hpp"

namespace till::commands {

// The work of the command generate_keno4min_pdf: the ticket's PDF bytes. Runs on a
// blocking worker; safe from any thread. Throws CommandError with the answer text.
std::vector<std::uint8_t> generate_keno4min_pdf(const Keno4MinTicket& ticket,
                                                const PdfSettings& settings);

} // namespace till::commands
