#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace till::commands::printer {

// The work of the `printers` and `print_pdf` commands. Both run on a blocking worker
// and may run on several threads at once.

// The printers' names in the spooler's order, duplicates kept. A spooler that cannot
// list them throws an exception that is no CommandError (a failed task), its message
// beginning "Failed to get printers".
std::vector<std::string> printers();

// Prints the PDF bytes on the printer named exactly `device`. Throws CommandError with
// "Failed to get printers", "Printer not found", "Failed to write to temp file" or
// "Failed to print PDF"; a print file that cannot be created throws an exception that
// is no CommandError (a failed task), carrying the system's message.
void print_pdf(std::string_view device, std::vector<std::uint8_t> buffer);

} // namespace till::commands::printer
