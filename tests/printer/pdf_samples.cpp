/*
 * Builds sample PDFs in memory with cairo, using qpdf to set a page's rotation, and reads printed
 * PDFs back with poppler. For each page it reports the size in millimetres and the box around its
 * dark pixels. The two builders stream cairo's output through append into a byte vector.
 * read_landed_pdf opens a file and hands each page to inspect, which renders it at 4 pixels per
 * millimetre on white and scans for pixels darker than mid-grey. A page with no dark pixel keeps
 * an ink box of all zeros.
 */
#include "pdf_samples.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "handles/g_object_ptr.hpp"
#include "handles/glib_handles.hpp"
#include "handles/unique_handle.hpp"

namespace till::printer::testing {
namespace {

constexpr double pixels_per_mm = 4;

// cairo write callback. `out` is the byte vector given when the surface was created, and each
// chunk is appended in order, so once the surface is finished the vector holds the whole PDF. It
// never reports an error.
cairo_status_t append(void* out, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<std::uint8_t>*>(out)->insert(
        static_cast<std::vector<std::uint8_t>*>(out)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

using Surface = handles::UniqueHandle<cairo_surface_t*, &cairo_surface_destroy>;
using Context = handles::UniqueHandle<cairo_t*, &cairo_destroy>;

LandedPage inspect(PopplerPage* page)
{
    LandedPage landed;
    double width = 0;
    double height = 0;
    poppler_page_get_size(page, &width, &height);
    // Poppler gives the size in PDF points, 1/72 inch. Dividing by points_per_mm (72/25.4, about
    // 2.835) gives millimetres, so 226.77 points becomes 80 mm.
    landed.size = {width / points_per_mm, height / points_per_mm};

    // Rounding up gives a partial pixel at the edge its own column: 58 mm gives 232 columns, and
    // 58.1 mm gives 233.
    const int columns = static_cast<int>(std::ceil(landed.size.width_mm * pixels_per_mm));
    const int rows = static_cast<int>(std::ceil(landed.size.height_mm * pixels_per_mm));
    // RGB24 keeps each pixel in 4 bytes, which the scan below relies on when it steps by x * 4.
    const Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows));
    {
        const Context cairo(cairo_create(image.get()));
        // A new image surface starts zero-filled, which reads as black, so the page is painted
        // white first or every pixel would count as ink.
        cairo_set_source_rgb(cairo.get(), 1, 1, 1);
        cairo_paint(cairo.get());
        // Maps points to pixels at pixels_per_mm / points_per_mm, about 1.411 pixels per point, so
        // the page exactly covers columns × rows.
        cairo_scale(cairo.get(), pixels_per_mm / points_per_mm, pixels_per_mm / points_per_mm);
        poppler_page_render_for_printing(page, cairo.get());
    }
    // The context is already destroyed at this point; the flush makes sure all drawing has reached
    // the pixel memory that is read directly below.
    cairo_surface_flush(image.get());
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    // The box starts inverted so that the first dark pixel sets all four sides; right and bottom
    // are exclusive, one past the last dark pixel.
    int left = columns, top = rows, right = -1, bottom = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const auto* pixel = data + y * stride + x * 4;
            // All three colour bytes are tested, so their order within the word does not matter;
            // anti-aliased edges lighter than mid-grey are not counted as ink.
            if (pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    // right is still -1 only when no pixel was dark. Example: dark columns 0 to 319 give right =
    // 320, which is 80 mm.
    if (right >= 0) {
        landed.ink_left_mm = left / pixels_per_mm;
        landed.ink_top_mm = top / pixels_per_mm;
        landed.ink_right_mm = right / pixels_per_mm;
        landed.ink_bottom_mm = bottom / pixels_per_mm;
    }
    return landed;
}

} // namespace

std::vector<std::uint8_t> black_pages_pdf(const std::vector<PageSize>& pages)
{
    std::vector<std::uint8_t> pdf;
    // cairo needs a size when the surface is created. With no pages, 10 × 10 mm is used and no
    // page is shown.
    const PageSize first = pages.empty() ? PageSize{10, 10} : pages.front();
    const Surface surface(cairo_pdf_surface_create_for_stream(
        &append, &pdf, first.width_mm * points_per_mm, first.height_mm * points_per_mm));
    {
        const Context cairo(cairo_create(surface.get()));
        for (const auto& page : pages) {
            // Setting the size before drawing gives each page its own size; it applies to the page
            // that begins after the previous show_page.
            cairo_pdf_surface_set_size(surface.get(), page.width_mm * points_per_mm, page.height_mm * points_per_mm);
            cairo_set_source_rgb(cairo.get(), 0, 0, 0);
            // With no clip, paint covers the whole page, so the ink box runs from edge to edge.
            cairo_paint(cairo.get());
            cairo_show_page(cairo.get());
        }
    }
    // Finishing writes the rest of the PDF through append, so it must happen before pdf is
    // returned.
    cairo_surface_finish(surface.get());
    return pdf;
}

std::vector<std::uint8_t> corner_marked_pdf(PageSize page, int rotate)
{
    std::vector<std::uint8_t> drawn;
    const double width = page.width_mm * points_per_mm;
    const double height = page.height_mm * points_per_mm;
    {
        // The inner scope destroys the context and the surface before qpdf reads `drawn`.
        const Surface surface(cairo_pdf_surface_create_for_stream(&append, &drawn, width, height));
        const Context cairo(cairo_create(surface.get()));
        cairo_set_source_rgb(cairo.get(), 0, 0, 0);
        // cairo's origin is the top left, so this fills the top left quarter: on a 40 × 100 mm
        // page, 20 × 50 mm of black.
        cairo_rectangle(cairo.get(), 0, 0, width / 2, height / 2);
        cairo_fill(cairo.get());
        cairo_show_page(cairo.get());
        cairo_surface_finish(surface.get());
    }
    QPDF document;
    // qpdf parses cairo's output from memory; the description only labels this input in qpdf's
    // messages.
    document.processMemoryFile("corner marked", reinterpret_cast<const char*>(drawn.data()), drawn.size());
    // The value is written unchanged into the first page's dictionary, so callers can pass values
    // such as -90 or 450.
    QPDFPageDocumentHelper(document).getAllPages().front().getObjectHandle().replaceKey(
        "/Rotate", QPDFObjectHandle::newInteger(rotate));
    QPDFWriter writer(document);
    writer.setOutputMemory();
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    // Copies qpdf's output buffer into the returned vector.
    return {buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()};
}

std::vector<LandedPage> read_landed_pdf(const std::filesystem::path& path)
{
    handles::GlibError error;
    // The document is opened from a URI rather than a path, so the path is first turned into a
    // file URI.
    const handles::GlibString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    const auto document
        = handles::GObjectPtr<PopplerDocument>::adopt(poppler_document_new_from_file(uri.get(), nullptr, error.out()));
    if (!document) {
        // Falls back to "unknown" when opening fails without setting an error.
        const std::string reason = error ? error->message : "unknown";
        throw std::runtime_error("cannot read " + path.string() + ": " + reason);
    }
    std::vector<LandedPage> landed;
    for (int index = 0; index < poppler_document_get_n_pages(document.get()); ++index) {
        // Each page is adopted so that its reference is released once inspect has read it.
        const auto page = handles::GObjectPtr<PopplerPage>::adopt(poppler_document_get_page(document.get(), index));
        landed.push_back(inspect(page.get()));
    }
    return landed;
}

} // namespace till::printer::testing
