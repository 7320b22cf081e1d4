#pragma once

#include <filesystem>
#include <string>

#include "printer/spooler.hpp"

namespace till::printer::cups {

// Prints every page of the PDF file at `path` on `printer` as one job listed under
// `job_name`, with every setting the printer's default for the user. Each page is
// enlarged or reduced, proportions kept, to the largest size that fits the sheet of
// the default media, from the sheet's top left corner. Bytes that Poppler cannot read
// make a job without pages. False when any step fails: the defaults, the job, opening
// or reading the file, a file of 4 GiB or more, streaming the pages, finishing the job.
bool print_pdf_file(Spooler::Printer& printer, const std::filesystem::path& path, const std::string& job_name);

// The factor that fits a page of the given size (in points) to the sheet: the smaller
// of the width and the height quotients, a quotient that is not a number passed over.
double fit_to_sheet(Sheet sheet, double page_width, double page_height);

} // namespace till::printer::cups
