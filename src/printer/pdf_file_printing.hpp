#pragma once

#include <filesystem>
#include <string>

#include "printer/spooler.hpp"

namespace till::printer {

// Prints every page of the PDF file at `path` on `printer` as one job listed under
// `job_name`, with every setting the printer's default for the user. Each page, as a
// viewer shows it (its crop box, turned by its rotation), is enlarged or reduced,
// proportions kept, to the largest size that fits the sheet of the default media,
// from the sheet's top left corner; its annotations are not printed. Bytes that are no
// readable PDF make a job without pages. False when any step fails: the defaults, the
// job, opening or reading the file, a file of 4 GiB or more, streaming the pages,
// finishing the job.
bool print_pdf_file(Spooler::Printer& printer, const std::filesystem::path& path, const std::string& job_name);

} // namespace till::printer
