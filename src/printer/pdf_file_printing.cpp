#include "printer/pdf_file_printing.hpp"

#include <fcntl.h>
#include <qpdf/FileInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handles/file_descriptor.hpp"
#include "printer/pdf_lock.hpp"
#include "printer/sheet_placement.hpp"

namespace till::printer {
namespace {

constexpr off_t four_gib = off_t{1} << 32;
// What a page without a media box is shown on: US Letter.
constexpr PageBox letter{0, 0, 612, 792};

struct JobRefusedBytes : std::exception { };

// The document's bytes go straight into the job as the writer makes them.
class JobPipeline final : public Pipeline {
public:
    explicit JobPipeline(Spooler::Job& job) : Pipeline("print job", nullptr), job_(job) { }

    void write(const unsigned char* data, size_t length) override
    {
        if (!job_.write({data, length}))
            throw JobRefusedBytes();
    }
    void finish() override { }

private:
    Spooler::Job& job_;
};

std::optional<PageBox> box_of(QPDFObjectHandle array)
{
    if (!array.isRectangle())
        return std::nullopt;
    const auto rectangle = array.getArrayAsRectangle();
    return PageBox{std::min(rectangle.llx, rectangle.urx), std::min(rectangle.lly, rectangle.ury),
        std::max(rectangle.llx, rectangle.urx), std::max(rectangle.lly, rectangle.ury)};
}

// The part of the page a viewer shows: its crop box within its media box.
PageBox shown_box(QPDFPageObjectHelper& page)
{
    const PageBox media = box_of(page.getMediaBox()).value_or(letter);
    const PageBox crop = box_of(page.getCropBox()).value_or(media);
    return {std::max(media.left, crop.left), std::max(media.bottom, crop.bottom), std::min(media.right, crop.right),
        std::min(media.top, crop.top)};
}

int quarter_turns_of(QPDFPageObjectHelper& page)
{
    auto rotate = page.getAttribute("/Rotate", false);
    return rotate.isInteger() ? quarter_turns(rotate.getIntValue()) : 0;
}

// PDF numbers have no exponent: the largest double has 309 digits before the point.
std::string pdf_number(double value)
{
    std::array<char, 320> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6).ptr;
    return {text.data(), end};
}

QPDFObjectHandle box_array(PageBox box)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(box.left, box.bottom, box.right, box.top));
}

// The content stream that draws `page` on the sheet, placed by its form `/Page`;
// empty when the page has no area.
std::string place_page(QPDF& sheets, QPDFPageObjectHelper& page, Sheet sheet, QPDFObjectHandle& resources)
{
    const PageBox box = shown_box(page);
    const int quarters = quarter_turns_of(page);
    const double width = box.right - box.left;
    const double height = box.top - box.bottom;
    const double scale = quarters % 2 == 0 ? fit_to_sheet(sheet, width, height) : fit_to_sheet(sheet, height, width);
    if (!(std::isfinite(scale) && scale > 0 && width > 0 && height > 0))
        return {};
    // The page's content as a form: its streams, fonts and pictures are copied as they
    // are, not decoded and drawn again.
    auto form = page.getFormXObjectForPage(false);
    form.replaceKey("/BBox", box_array(box));
    auto xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Page", sheets.copyForeignObject(form));
    resources.replaceKey("/XObject", xobjects);

    const Placement m = place_on_sheet(box, quarters, scale, sheet);
    std::string contents = "q";
    for (const double value : {m.a, m.b, m.c, m.d, m.e, m.f})
        contents += ' ' + pdf_number(value);
    return contents + " cm /Page Do Q\n";
}

// A page the size of the sheet with `page` on it; a page that cannot be read leaves
// its sheet blank.
QPDFObjectHandle sheet_page(QPDF& sheets, QPDFPageObjectHelper& page, Sheet sheet)
{
    auto resources = QPDFObjectHandle::newDictionary();
    std::string contents;
    try {
        contents = place_page(sheets, page, sheet, resources);
    } catch (const std::exception&) {
        resources = QPDFObjectHandle::newDictionary();
        contents.clear();
    }
    auto result = QPDFObjectHandle::newDictionary();
    result.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    result.replaceKey("/MediaBox", box_array({0, 0, sheet.width, sheet.height}));
    result.replaceKey("/Resources", resources);
    result.replaceKey("/Contents", sheets.newStream(contents));
    return sheets.makeIndirectObject(result);
}

// A document and its pages, as far as they can be read.
struct OpenDocument {
    QPDF document;
    std::vector<QPDFPageObjectHelper> pages;
};

// Reads the document's structure and its page tree; the file's content is read on
// demand. Throws when the bytes are no readable PDF.
void open_document(OpenDocument& open, std::shared_ptr<InputSource> input)
{
    open.document.setSuppressWarnings(true);
    open.document.processInputSource(std::move(input));
    open.pages = QPDFPageDocumentHelper(open.document).getAllPages();
}

// Writes the sheets into the job; writes nothing for a document without pages.
void write_sheets(OpenDocument& open, Sheet sheet, Spooler::Job& job)
{
    if (open.pages.empty())
        return;
    QPDF sheets;
    sheets.setSuppressWarnings(true);
    sheets.emptyPDF();
    // Pages on layers draw them as the document's own layer settings say.
    if (auto layers = open.document.getRoot().getKey("/OCProperties"); layers.isDictionary()) {
        if (!layers.isIndirect())
            layers = open.document.makeIndirectObject(layers);
        sheets.getRoot().replaceKey("/OCProperties", sheets.copyForeignObject(layers));
    }
    QPDFPageDocumentHelper sheet_pages(sheets);
    for (auto& page : open.pages)
        sheet_pages.addPage(QPDFPageObjectHelper(sheet_page(sheets, page, sheet)), false);

    JobPipeline pipeline(job);
    QPDFWriter writer(sheets);
    writer.setOutputPipeline(&pipeline);
    writer.setMinimumPDFVersion(open.document.getPDFVersion());
    // Streams go as they came, compressed or not.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
}

bool print_file(const std::filesystem::path& path, Sheet sheet, Spooler::Job& job)
{
    const auto lock = lock_pdf();
    handles::FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptor.get() < 0)
        return false;
    const off_t length = ::lseek(descriptor.get(), 0, SEEK_END);
    if (length < 0 || length >= four_gib || ::lseek(descriptor.get(), 0, SEEK_SET) != 0)
        return false;
    auto input = std::make_shared<FileInputSource>();
    FILE* file = ::fdopen(descriptor.get(), "rb");
    if (!file)
        return false;
    // The stream closes the descriptor from here on.
    static_cast<void>(descriptor.release());
    input->setFile(path.c_str(), file, true);

    OpenDocument open;
    try {
        open_document(open, std::move(input));
    } catch (const std::exception&) {
        return true;
    }
    try {
        write_sheets(open, sheet, job);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool print_pdf_file(Spooler::Printer& printer, const std::filesystem::path& path, const std::string& job_name)
{
    const auto sheet = printer.load_defaults();
    if (!sheet)
        return false;
    const auto job = printer.start_job(job_name);
    if (!job)
        return false;
    if (!print_file(path, *sheet, *job))
        return false;
    return job->finish();
}

} // namespace till::printer
