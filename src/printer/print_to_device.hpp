#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "printer/print_file.hpp"
#include "printer/spooler.hpp"

namespace till::printer {

enum class PrintFailure {
    printers_unavailable,
    printer_not_found,
    temp_file_unwritable,
    print_failed,
};

// The answer for a failure, word for word.
std::string_view message(PrintFailure failure);

// Prints the PDF bytes on the printer whose name is exactly `device`, through a new
// print file in the user's temporary directory. Every step is taken anew on each call:
// the printers are listed, the printer found, the file written, printed as one job
// named by the file, and deleted. A failed write or print leaves the file in place; a
// failed deletion is ignored. Throws (std::system_error, std::filesystem::filesystem_error)
// when the print file cannot be created. Safe to call from several threads at once.
std::optional<PrintFailure> print_to_device(Spooler& spooler, std::string_view device,
    std::span<const std::uint8_t> pdf, const PrintFile::Clock& clock = std::chrono::system_clock::now);

} // namespace till::printer
