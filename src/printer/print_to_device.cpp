/*
 * Turns failures into their messages and runs one print. The printers are listed, the one named is
 * picked, the bytes go to a print file, which is printed and then removed. Each step that fails
 * returns its own PrintFailure, and creating the file throws instead.
 */
#include "printer/print_to_device.hpp"

#include <filesystem>
#include <system_error>

#include "printer/pdf_file_printing.hpp"
#include "printer/printer_list.hpp"

namespace till::printer {

std::string_view message(PrintFailure failure)
{
    switch (failure) {
    case PrintFailure::printers_unavailable:
        return "Failed to get printers";
    case PrintFailure::printer_not_found:
        return "Printer not found";
    case PrintFailure::temp_file_unwritable:
        return "Failed to write to temp file";
    case PrintFailure::print_failed:
        return "Failed to print PDF";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "Failed to print PDF";
}

std::optional<PrintFailure> print_to_device(
    Spooler& spooler, std::string_view device, std::span<const std::uint8_t> pdf, const PrintFile::Clock& clock)
{
    std::vector<std::unique_ptr<Spooler::Printer>> printers;
    try {
        printers = spooler.printers();
    } catch (const PrinterEnumerationError&) {
        return PrintFailure::printers_unavailable;
    }
    const auto printer = find_printer(std::move(printers), device);
    if (!printer)
        return PrintFailure::printer_not_found;

    // The file is created only once a printer is found, so a missing or unlisted printer leaves no
    // file behind.
    auto file = PrintFile::create(clock);
    // A file that could not be closed may not hold every byte.
    if (!file.write_all(pdf) || !file.close())
        return PrintFailure::temp_file_unwritable;
    if (!print_pdf_file(*printer, file.path(), file.name()))
        return PrintFailure::print_failed;

    // The error_code overload does not throw, so a failed removal still counts as success.
    std::error_code ignored;
    std::filesystem::remove(file.path(), ignored);
    return std::nullopt;
}

} // namespace till::printer
