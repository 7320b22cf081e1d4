#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "printer/spooler.hpp"

namespace till::printer {

// The printers' names in the spooler's order, duplicates kept; empty when there is none.
// Throws PrinterEnumerationError.
std::vector<std::string> list_printers(Spooler& spooler);

// The first printer whose name is exactly `name` (same bytes: case, spaces and accents
// count), or null; the others are released.
std::unique_ptr<Spooler::Printer> find_printer(
    std::vector<std::unique_ptr<Spooler::Printer>> printers, std::string_view name);

} // namespace till::printer
