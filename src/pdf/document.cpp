/*
 * Builds a one-page PDF by first recording drawing calls and then writing every object in one
 * pass. The text, image, line and closed_outline calls only append Text, Placement or Stroke items
 * to drawing_; images also go into images_, and each placement keeps its index there. write()
 * collects the distinct characters of all texts, subsets the font to them, and reserves object
 * numbers before writing any object. content_stream then turns the recorded items, in call order,
 * into page operators inside one marked-content block tied to the document's optional content
 * group. GlyphHex turns characters into the four-hex-digit glyph codes those operators carry.
 */
#include "pdf/document.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <random>
#include <set>

#include "pdf/object_writer.hpp"
#include "pdf/pdf_error.hpp"
#include "pdf/pdf_syntax.hpp"
#include "pdf/to_unicode_cmap.hpp"
#include "pdf/utf8.hpp"

namespace till::pdf {

namespace {

using syntax::number;

// Converts millimetres to points before formatting: 10 mm gives 28.34646.
std::string points(double millimetres) { return number(millimetres * points_per_millimetre); }

// Readers take "ABCDEF+" before a font's name for a subset; the tag depends only
// on the characters, so equal texts give equal files.
std::string subset_tag(const std::set<char32_t>& characters)
{
    // FNV-1a over the code points in the set's ascending order, so the same set always gives the
    // same hash.
    std::uint32_t hash = 2166136261u;
    for (const char32_t c : characters) {
        hash = (hash ^ static_cast<std::uint32_t>(c)) * 16777619u;
    }
    std::string tag;
    // Takes six base-26 digits from the low end of the hash: a hash of 27 gives 'B', then 'B',
    // then four 'A's, so the tag is "BBAAAA+".
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag + "+";
}

// For messages: "58", "2.5", "nan", "1e+300".
std::string shortest(double value)
{
    // std::to_chars with no format gives the shortest text that reads back as the same double, and
    // 32 characters hold any such text.
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), written.ptr};
}

// Two 16-byte identifiers for the writer's finish. Each byte is the low eight bits of one
// random_device draw, so two files with the same content still get different identifiers.
std::array<std::array<std::uint8_t, 16>, 2> random_ids()
{
    std::random_device source;
    std::array<std::array<std::uint8_t, 16>, 2> ids{};
    for (auto& id : ids) {
        std::generate(id.begin(), id.end(), [&source] { return static_cast<std::uint8_t>(source()); });
    }
    return ids;
}

// Glyph codes as four hex digits each; a lookup table serves the ASCII characters
// that make up nearly every text.
class GlyphHex {
public:
    // Fills the table once for each content stream with 128 map lookups. After that, an ASCII
    // character costs one array index.
    explicit GlyphHex(const FontSubset& font) : font_(font)
    {
        for (char32_t c = 0; c < ascii_.size(); ++c) {
            ascii_[c] = lookup(c);
        }
    }

    void append(char32_t c, std::string& out) const
    {
        constexpr std::string_view hex_digits = "0123456789ABCDEF";
        // Characters from 128 up go to the map each time. A character the subset lacks gets glyph
        // 0.
        const unsigned glyph = c < ascii_.size() ? ascii_[c] : lookup(c);
        // Writes the high nibble first: glyph 0x2A becomes "002A".
        for (const int shift : {12, 8, 4, 0}) {
            out += hex_digits[(glyph >> shift) & 0xf];
        }
    }

private:
    // glyph_of leaves out characters without a glyph, so they fall back to glyph 0, the
    // missing-glyph box.
    std::uint16_t lookup(char32_t c) const
    {
        const auto found = font_.glyph_of.find(c);
        return found == font_.glyph_of.end() ? 0 : found->second;
    }

    // A reference only: the FontSubset must outlive this object. content_stream ensures this by
    // building GlyphHex from the font its caller passes in.
    const FontSubset& font_;
    std::array<std::uint16_t, 128> ascii_{};
};

// The distinct characters of the texts, in one pass over each.
std::set<char32_t> characters_of(const std::vector<std::string_view>& texts)
{
    // ASCII characters are marked in a bitset instead of being inserted into the set for each
    // occurrence. They are merged once at the end.
    std::bitset<128> ascii;
    std::set<char32_t> characters;
    for (const std::string_view text : texts) {
        for (std::size_t at = 0; at < text.size();) {
            // next_code_point moves `at` past the character it reads; without that, the loop would
            // never end.
            const char32_t c = next_code_point(text, at);
            if (c < ascii.size()) {
                ascii.set(c);
            } else {
                characters.insert(c);
            }
        }
    }
    // Because std::set keeps its order itself, merging ASCII last gives the same set as inserting
    // each character directly.
    for (char32_t c = 0; c < ascii.size(); ++c) {
        if (ascii.test(c)) {
            characters.insert(c);
        }
    }
    return characters;
}

// Predictor 12 is PNG's "Up"; each row also carries its own PNG filter tag.
std::string decode_parms_of_up_prediction(const EncodedImage& picture)
{
    // For a picture 200 pixels wide, the Columns entry is 200, which tells the decoder how long
    // each predicted row is.
    return " /DecodeParms << /Predictor 12 /Colors " + std::to_string(components_of(picture.color_space))
        + " /BitsPerComponent 8 /Columns " + std::to_string(picture.width) + " >>";
}

std::string widths_array(const std::vector<int>& widths)
{
    // The CID widths form "[first [w w ...]]" starting at CID 0: widths {500, 600} give "[0 [500
    // 600]]", and an empty list gives "[0 []]".
    std::string out = "[0 [";
    for (std::size_t glyph = 0; glyph < widths.size(); ++glyph) {
        out += (glyph == 0 ? "" : " ") + std::to_string(widths[glyph]);
    }
    return out + "]]";
}

} // namespace

Document::Document(DocumentSetup setup) : setup_(std::move(setup))
{
    if (!setup_.font) {
        throw PdfError("no font for the document");
    }
    // PDF's implementation limits make 3 × 3 points the least page; isfinite also
    // turns away not-a-number.
    constexpr double least_side_points = 3;
    // 1 mm is 2.83 points and is refused; 1.06 mm is 3.0047 points and passes.
    const auto fits = [](double millimetres) {
        return std::isfinite(millimetres) && millimetres * points_per_millimetre >= least_side_points;
    };
    if (!fits(setup_.page_width) || !fits(setup_.page_height)) {
        throw PdfError("a page of " + shortest(setup_.page_width) + " x " + shortest(setup_.page_height)
            + " mm is not a page: each side must be finite and at least 3 points");
    }
}

void Document::text(std::string_view utf8, double size_points, Point baseline_start)
{
    // The text is copied, so the caller's view may end once this returns.
    drawing_.emplace_back(Text{std::string(utf8), size_points, baseline_start});
}

void Document::image(std::shared_ptr<const EncodedImage> picture, Point lower_left, double width, double height)
{
    // A null picture is refused here, so write can dereference every entry of images_.
    if (!picture) {
        throw PdfError("no picture to place");
    }
    // Every call appends, even for a picture already placed, so image_index is always the
    // picture's position in images_.
    images_.push_back(std::move(picture));
    drawing_.emplace_back(Placement{images_.size() - 1, lower_left, width, height});
}

void Document::line(Point from, Point to, double width_points)
{
    drawing_.emplace_back(Stroke{{from, to}, false, width_points});
}

void Document::closed_outline(std::span<const Point> corners, double width_points)
{
    // The corners are copied into the Stroke's own vector; closed set to true makes content_stream
    // close the path.
    drawing_.emplace_back(Stroke{{corners.begin(), corners.end()}, true, width_points});
}

void Document::content_stream(const FontSubset& font, const std::function<void(std::string_view)>& put) const
{
    // Long texts go out in pieces of about this many bytes.
    constexpr std::size_t piece_size = 16 * 1024;
    const GlyphHex glyph_hex(font);
    // MC0 is bound to the layer in the page's Properties resource, so the whole drawing belongs to
    // that optional content group.
    put("/OC /MC0 BDC\n");
    for (const auto& item : drawing_) {
        if (const auto* text = std::get_if<Text>(&item)) {
            // Tm places the text start, converted to points. The font size is already in points
            // and is passed through unchanged.
            std::string out = "BT /F1 " + number(text->size_points) + " Tf 1 0 0 1 " + points(text->start.x) + " "
                + points(text->start.y) + " Tm <";
            for (std::size_t at = 0; at < text->utf8.size();) {
                glyph_hex.append(next_code_point(text->utf8, at), out);
                // Once the hex reaches 16 KiB it is handed off and the buffer is cleared, which
                // keeps the memory for a long text bounded. Splitting the hex string across put
                // calls is harmless because the pieces are concatenated in the stream.
                if (out.size() >= piece_size) {
                    put(out);
                    out.clear();
                }
            }
            // The last piece, possibly empty hex, closes the string and the text object.
            put(out + "> Tj ET\n");
        } else if (const auto* placement = std::get_if<Placement>(&item)) {
            // cm scales the image's unit square to width × height points and moves it to
            // lower_left. The name Im(index+1) matches the XObject names that write puts in the
            // page resources.
            put("q " + points(placement->width) + " 0 0 " + points(placement->height) + " "
                + points(placement->lower_left.x) + " " + points(placement->lower_left.y) + " cm /Im"
                + std::to_string(placement->image_index + 1) + " Do Q\n");
        } else if (const auto* stroke = std::get_if<Stroke>(&item)) {
            // 0 G sets the stroke colour to black. The line width is already in points and is not
            // converted.
            std::string out = "0 G " + number(stroke->width_points) + " w";
            for (std::size_t i = 0; i < stroke->points.size(); ++i) {
                // The first point starts the path with m, and each later point adds a segment with
                // l.
                out += " " + points(stroke->points[i].x) + " " + points(stroke->points[i].y) + (i == 0 ? " m" : " l");
            }
            // s closes the path back to its first point before stroking; S strokes it open.
            put(out + (stroke->closed ? " s\n" : " S\n"));
        }
    }
    put("EMC\n");
}

std::vector<std::uint8_t> Document::write(std::chrono::system_clock::time_point now) const
{
    // These views point into drawing_'s strings, which stay unchanged for the whole const call.
    std::vector<std::string_view> texts;
    for (const auto& item : drawing_) {
        if (const auto* text = std::get_if<Text>(&item)) {
            texts.push_back(text->utf8);
        }
    }
    const std::set<char32_t> characters = characters_of(texts);
    // Subsetting happens once for each write, so the embedded font holds only the glyphs this
    // document draws.
    const FontSubset font = setup_.font->subset(characters);
    const std::string font_name = syntax::name(subset_tag(characters) + font.postscript_name);

    ObjectWriter writer;
    // Every object number is reserved before any object is written, because objects refer to ones
    // written later (the catalog names pages, the page names its contents). The reservation order
    // fixes the numbers.
    const ObjectRef catalog = writer.reserve();
    const ObjectRef pages = writer.reserve();
    const ObjectRef page = writer.reserve();
    const ObjectRef contents = writer.reserve();
    const ObjectRef layer = writer.reserve();
    const ObjectRef type0_font = writer.reserve();
    const ObjectRef cid_font = writer.reserve();
    const ObjectRef descriptor = writer.reserve();
    const ObjectRef font_file = writer.reserve();
    const ObjectRef to_unicode = writer.reserve();
    const ObjectRef info = writer.reserve();
    std::vector<ObjectRef> image_refs;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        image_refs.push_back(writer.reserve());
    }

    // The single layer is listed as the only group, placed in the viewer's order panel and
    // switched on by default.
    writer.write_object(catalog,
        "<< /Type /Catalog /Pages " + pages.reference() + " /OCProperties << /OCGs [" + layer.reference()
            + "] /D << /Order [" + layer.reference() + "] /ON [" + layer.reference() + "] /RBGroups [] >> >> >>");
    writer.write_object(pages, "<< /Type /Pages /Kids [" + page.reference() + "] /Count 1 >>");

    // Im1, Im2, and so on, in images_ order, matching the names content_stream draws.
    std::string xobjects;
    for (std::size_t i = 0; i < image_refs.size(); ++i) {
        xobjects += " /Im" + std::to_string(i + 1) + " " + image_refs[i].reference();
    }
    writer.write_object(page,
        "<< /Type /Page /Parent " + pages.reference() + " /MediaBox [0 0 " + points(setup_.page_width) + " "
            + points(setup_.page_height) + "] /Contents " + contents.reference()
            + " /Resources << /ProcSet [/PDF /Text /ImageB /ImageC]" + " /Font << /F1 " + type0_font.reference()
            + " >> /XObject <<" + xobjects + " >> /Properties << /MC0 " + layer.reference() + " >> >> >>");
    // The content goes through a sink instead of one string, so a long text is never held whole.
    // The captured font reference only has to live until write_stream returns.
    writer.write_stream(
        contents, "", [this, &font](const ObjectWriter::StreamSink& put) { content_stream(font, put); });
    writer.write_object(layer, "<< /Type /OCG /Name " + syntax::text_string(setup_.layer_name) + " >>");

    // Identity-H makes each two-byte code a CID, and the Identity CIDToGIDMap makes that CID the
    // glyph id. That is why GlyphHex writes subset glyph ids directly.
    writer.write_object(type0_font,
        "<< /Type /Font /Subtype /Type0 /BaseFont " + font_name + " /Encoding /Identity-H /DescendantFonts ["
            + cid_font.reference() + "] /ToUnicode " + to_unicode.reference() + " >>");
    writer.write_object(cid_font,
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + font_name
            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
              " /FontDescriptor "
            + descriptor.reference() + " /CIDToGIDMap /Identity /W " + widths_array(font.advance_widths) + " >>");
    const auto& box = font.metrics.bounding_box;
    // Flags 32 marks the font nonsymbolic. StemV is fixed at 80 because the font supplies no value
    // for it.
    writer.write_object(descriptor,
        "<< /Type /FontDescriptor /FontName " + font_name + " /Flags 32 /FontBBox [" + std::to_string(box[0]) + " "
            + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " + std::to_string(box[3]) + "] /ItalicAngle "
            + number(font.metrics.italic_angle) + " /Ascent " + std::to_string(font.metrics.ascent) + " /Descent "
            + std::to_string(font.metrics.descent) + " /CapHeight " + std::to_string(font.metrics.cap_height)
            + " /StemV 80 /FontFile2 " + font_file.reference() + " >>");
    // Length1 gives the uncompressed program's size, whether or not encode_stream chose to
    // compress it.
    writer.write_stream(font_file, "/Length1 " + std::to_string(font.program.size()), encode_stream(font.program));
    writer.write_stream(to_unicode, "", to_unicode_cmap(font.glyph_of));

    for (std::size_t i = 0; i < images_.size(); ++i) {
        const EncodedImage& picture = *images_[i];
        // DecodeParms is added only for pictures whose samples carry Up prediction.
        writer.write_stream(image_refs[i],
            "/Type /XObject /Subtype /Image /Width " + std::to_string(picture.width) + " /Height "
                + std::to_string(picture.height) + " /ColorSpace "
                + (picture.color_space == ColorSpace::DeviceRGB ? "/DeviceRGB" : "/DeviceGray") + " /BitsPerComponent 8"
                + (picture.up_predicted ? decode_parms_of_up_prediction(picture) : ""),
            picture.samples);
    }

    // Creation and modification share one date, since the file is made once.
    const std::string date = syntax::text_string(syntax::date(now));
    writer.write_object(info,
        "<< /Title " + syntax::text_string(setup_.title) + " /CreationDate " + date + " /ModDate " + date + " >>");
    // finish consumes the writer, which is then done.
    return std::move(writer).finish(catalog, info, random_ids());
}

} // namespace till::pdf
