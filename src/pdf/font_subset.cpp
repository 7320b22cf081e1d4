/*
 * Reads a TrueType font once through HarfBuzz and cuts it down for each document. The constructor
 * refuses a font with no glyphs, no glyf table or a head table under 44 bytes. It then reads
 * font-wide metrics scaled to 1000 units per em, the box round all glyphs and the PostScript name,
 * and freezes the face so threads can share it. subset hands HarfBuzz the wanted code points with
 * the layout tables dropped. It then reads from the result the program bytes, each character's new
 * glyph id and every glyph's advance width. The UniqueHandle aliases destroy each HarfBuzz object
 * when it goes out of scope.
 */
#include "pdf/font_subset.hpp"

#include <array>
#include <cmath>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include "handles/unique_handle.hpp"
#include "pdf/pdf_error.hpp"

namespace till::pdf {

namespace {

using BlobPtr = handles::UniqueHandle<hb_blob_t*, &hb_blob_destroy>;
using FacePtr = handles::UniqueHandle<hb_face_t*, &hb_face_destroy>;
using FontPtr = handles::UniqueHandle<hb_font_t*, &hb_font_destroy>;
using InputPtr = handles::UniqueHandle<hb_subset_input_t*, &hb_subset_input_destroy>;

// Reads a signed big-endian 16-bit value: bytes 0xFF 0x38 give -200.
std::int16_t big_endian_int16(const char* at)
{
    return static_cast<std::int16_t>((static_cast<unsigned char>(at[0]) << 8) | static_cast<unsigned char>(at[1]));
}

std::string postscript_name_of(hb_face_t* face)
{
    // size goes in as the buffer's capacity and comes back as the length written. A font with no
    // PostScript name therefore yields an empty string and the name "Font".
    std::array<char, 64> buffer{};
    unsigned int size = buffer.size();
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer.data());
    std::string name(buffer.data(), size);
    return name.empty() ? "Font" : name;
}

} // namespace

struct TrueTypeFont::Face {
    FacePtr face;
    unsigned int units_per_em = 0;
    FontMetrics metrics;
    std::string postscript_name;
};

TrueTypeFont::TrueTypeFont(std::span<const std::uint8_t> program)
{
    // Read-only mode with no destroy callback makes HarfBuzz read the caller's bytes in place.
    const BlobPtr blob(hb_blob_create(reinterpret_cast<const char*>(program.data()),
        static_cast<unsigned int>(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    FacePtr face(hb_face_create(blob.get(), 0));
    const BlobPtr head(hb_face_reference_table(face.get(), HB_TAG('h', 'e', 'a', 'd')));
    const BlobPtr glyf(hb_face_reference_table(face.get(), HB_TAG('g', 'l', 'y', 'f')));
    unsigned int head_size = 0;
    const char* head_data = hb_blob_get_data(head.get(), &head_size);
    // The head table must reach byte 43 for the bounding-box reads below to stay inside it.
    if (hb_face_get_glyph_count(face.get()) == 0 || hb_blob_get_length(glyf.get()) == 0 || head_size < 44) {
        throw PdfError("the font is not a TrueType font with glyph outlines");
    }

    face_ = std::make_unique<Face>();
    face_->units_per_em = hb_face_get_upem(face.get());
    // With 2048 units per em, an ascender of 1854 becomes 1854 × 1000 / 2048 = 905.27, rounded to
    // 905.
    const double scale = 1000.0 / face_->units_per_em;
    const auto in_pdf_units = [scale](double units) { return static_cast<int>(std::lround(units * scale)); };

    const FontPtr font(hb_font_create(face.get()));
    hb_position_t position = 0;
    // The fallback variant derives a value when the font's tables lack it, so position is always
    // set.
    hb_ot_metrics_get_position_with_fallback(font.get(), HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &position);
    face_->metrics.ascent = in_pdf_units(position);
    hb_ot_metrics_get_position_with_fallback(font.get(), HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &position);
    face_->metrics.descent = in_pdf_units(position);
    hb_ot_metrics_get_position_with_fallback(font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &position);
    face_->metrics.cap_height = in_pdf_units(position);
    face_->metrics.italic_angle = hb_style_get_value(font.get(), HB_STYLE_TAG_SLANT_ANGLE);
    // The head table holds the box round all glyphs at bytes 36 to 43.
    for (std::size_t i = 0; i < 4; ++i) {
        // The four fields in the table's order (x min, y min, x max, y max) match
        // FontMetrics::bounding_box.
        face_->metrics.bounding_box[i] = in_pdf_units(big_endian_int16(head_data + 36 + 2 * i));
    }
    face_->postscript_name = postscript_name_of(face.get());
    // HarfBuzz loads a face's tables lazily and atomically, so threads may share it.
    // (A face from hb_subset_preprocess would be quicker to subset, but its cache
    // of cmap lookups is filled without a lock.)
    hb_face_make_immutable(face.get());
    face_->face = std::move(face);
}

TrueTypeFont::~TrueTypeFont() = default;
TrueTypeFont::TrueTypeFont(TrueTypeFont&&) noexcept = default;
TrueTypeFont& TrueTypeFont::operator=(TrueTypeFont&&) noexcept = default;

FontSubset TrueTypeFont::subset(const std::set<char32_t>& characters) const
{
    // create_or_fail gives null instead of an input that cannot be used.
    const InputPtr input(hb_subset_input_create_or_fail());
    if (!input) {
        throw PdfError("the font subsetter could not start");
    }
    // Characters the font lacks may be added too; the subset simply has no glyph for them.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (const char32_t c : characters) {
        hb_set_add(unicodes, c);
    }
    // Text is drawn glyph by glyph without shaping, so the layout tables (and the
    // glyphs they would pull in) are of no use in the document.
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
             HB_TAG('k', 'e', 'r', 'n')}) {
        hb_set_add(dropped, tag);
    }
    const FacePtr subset_face(hb_subset_or_fail(face_->face.get(), input.get()));
    if (!subset_face) {
        throw PdfError("the font could not be subset");
    }

    FontSubset result;
    // The name and metrics come from the full font and are not read again from the subset.
    result.postscript_name = face_->postscript_name;
    result.metrics = face_->metrics;
    const BlobPtr program(hb_face_reference_blob(subset_face.get()));
    unsigned int size = 0;
    const char* data = hb_blob_get_data(program.get(), &size);
    // The bytes are copied out before the blob handle releases the subset's data.
    result.program.assign(data, data + size);

    const FontPtr font(hb_font_create(subset_face.get()));
    for (const char32_t c : characters) {
        hb_codepoint_t glyph = 0;
        // Characters the subset cannot draw, or that map to glyph 0, are left out of glyph_of.
        if (hb_font_get_nominal_glyph(font.get(), c, &glyph) && glyph != 0) {
            result.glyph_of.emplace(c, static_cast<std::uint16_t>(glyph));
        }
    }
    const unsigned int glyph_count = hb_face_get_glyph_count(subset_face.get());
    // Widths are indexed by subset glyph id from 0, matching widths_array's start at CID 0. They
    // are scaled with the full font's units per em.
    const double scale = 1000.0 / face_->units_per_em;
    result.advance_widths.reserve(glyph_count);
    for (hb_codepoint_t glyph = 0; glyph < glyph_count; ++glyph) {
        result.advance_widths.push_back(
            static_cast<int>(std::lround(hb_font_get_glyph_h_advance(font.get(), glyph) * scale)));
    }
    return result;
}

} // namespace till::pdf
