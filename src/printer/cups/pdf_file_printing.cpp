#include "printer/cups/pdf_file_printing.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <poppler.h>
#include <unistd.h>

#include <cmath>

#include "handles/file_descriptor.hpp"
#include "handles/g_object_ptr.hpp"
#include "handles/unique_handle.hpp"
#include "printer/cups/poppler_lock.hpp"

namespace till::printer::cups {
namespace {

constexpr off_t four_gib = off_t{1} << 32;

using Surface = handles::UniqueHandle<cairo_surface_t*, &cairo_surface_destroy>;
using Context = handles::UniqueHandle<cairo_t*, &cairo_destroy>;

cairo_status_t write_to_job(void* job, const unsigned char* data, unsigned int length)
{
    return static_cast<Spooler::Job*>(job)->write({data, length}) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Each page becomes one page of a PDF the size of the sheet, streamed into the job.
// Its origin is the sheet's corner, so the printer's unprintable margins need no shift.
bool render_pages(PopplerDocument& document, Sheet sheet, Spooler::Job& job)
{
    const int count = poppler_document_get_n_pages(&document);
    // cairo writes a blank page for a document without any, so none is started.
    if (count <= 0)
        return true;
    const Surface surface(cairo_pdf_surface_create_for_stream(&write_to_job, &job, sheet.width, sheet.height));
    Context cairo(cairo_create(surface.get()));
    for (int index = 0; index < count; ++index) {
        // A page Poppler cannot load stays blank.
        if (const auto page = handles::GObjectPtr<PopplerPage>::adopt(poppler_document_get_page(&document, index))) {
            double width = 0;
            double height = 0;
            poppler_page_get_size(page.get(), &width, &height);
            const double scale = fit_to_sheet(sheet, width, height);
            if (std::isfinite(scale) && scale > 0) {
                cairo_save(cairo.get());
                cairo_scale(cairo.get(), scale, scale);
                poppler_page_render_for_printing(page.get(), cairo.get());
                cairo_restore(cairo.get());
            }
        }
        cairo_show_page(cairo.get());
        if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
            return false;
    }
    cairo.reset();
    // Finishing writes the fonts Poppler handed to cairo, so it is done under the lock.
    cairo_surface_finish(surface.get());
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

bool render_file(const std::filesystem::path& path, Sheet sheet, Spooler::Job& job)
{
    const auto poppler = lock_poppler();
    handles::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return false;
    const off_t length = ::lseek(file.get(), 0, SEEK_END);
    if (length < 0 || length >= four_gib || ::lseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    // Poppler takes the descriptor over and reads the file on demand.
    const auto document
        = handles::GObjectPtr<PopplerDocument>::adopt(poppler_document_new_from_fd(file.release(), nullptr, nullptr));
    if (!document)
        return true;
    return render_pages(*document.get(), sheet, job);
}

} // namespace

double fit_to_sheet(Sheet sheet, double page_width, double page_height)
{
    return std::fmin(sheet.width / page_width, sheet.height / page_height);
}

bool print_pdf_file(Spooler::Printer& printer, const std::filesystem::path& path, const std::string& job_name)
{
    const auto sheet = printer.load_defaults();
    if (!sheet)
        return false;
    const auto job = printer.start_job(job_name);
    if (!job)
        return false;
    if (!render_file(path, *sheet, *job))
        return false;
    return job->finish();
}

} // namespace till::printer::cups
