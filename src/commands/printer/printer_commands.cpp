/*
 * Each command creates its own CupsSpooler for the one call, so concurrent calls share no spooler
 * object. print_pdf turns the failure print_to_device returns into a CommandError carrying its
 * message.
 */
#include "commands/printer/printer_commands.hpp"

#include <string>

#include "commands/command_error.hpp"
#include "printer/cups/cups_spooler.hpp"
#include "printer/print_to_device.hpp"
#include "printer/printer_list.hpp"

namespace till::commands::printer {

std::vector<std::string> printers()
{
    till::printer::cups::CupsSpooler spooler;
    return till::printer::list_printers(spooler);
}

void print_pdf(std::string_view device, std::vector<std::uint8_t> buffer)
{
    till::printer::cups::CupsSpooler spooler;
    if (const auto failure = till::printer::print_to_device(spooler, device, buffer))
        throw CommandError(std::string(till::printer::message(*failure)));
}

} // namespace till::commands::printer
