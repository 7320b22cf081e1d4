#include "printer/cups/poppler_lock.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>

#include <memory>
#include <string>

namespace till::printer {
namespace {

struct Unref {
    void operator()(PopplerDocument* document) const { g_object_unref(document); }
};
using Document = std::unique_ptr<PopplerDocument, Unref>;

cairo_status_t append(void* out, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Poppler sets up its global parameters (the font configuration among them, some
// milliseconds of work) with its first open document and tears them down with its
// last. A document that stays open for the life of the process makes that set-up
// happen once, as a library initialisation would.
Document open_resident_document()
{
    std::string pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&append, &pdf, 1, 1);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    Document document(poppler_document_new_from_bytes(bytes, nullptr, nullptr));
    g_bytes_unref(bytes);
    return document;
}

} // namespace

std::unique_lock<std::mutex> lock_poppler()
{
    static std::mutex poppler;
    std::unique_lock lock(poppler);
    static const Document resident = open_resident_document();
    return lock;
}

} // namespace till::printer
