/*
 * Reads printer names from a spooler, and picks one printer out of an owned list by its exact
 * name.
 */
#include "printer/printer_list.hpp"

#include <algorithm>
#include <utility>

namespace till::printer {

std::vector<std::string> list_printers(Spooler& spooler)
{
    std::vector<std::string> names;
    for (const auto& printer : spooler.printers())
        names.push_back(printer->name());
    return names;
}

std::unique_ptr<Spooler::Printer> find_printer(
    std::vector<std::unique_ptr<Spooler::Printer>> printers, std::string_view name)
{
    // find_if stops at the first match, so a later printer with the same name is never chosen.
    const auto found = std::ranges::find_if(printers, [name](const auto& printer) { return printer->name() == name; });
    if (found == printers.end())
        return nullptr;
    return std::move(*found);
}

} // namespace till::printer
