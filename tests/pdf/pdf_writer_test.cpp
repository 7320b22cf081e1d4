/*
 * Tests the PDF writer's parts: PNG decoding without alpha, the Document's checks on fonts, page
 * sizes and images, and text that reads back through pdftotext. It also covers stream compression
 * in ObjectWriter, font subsetting from several threads at once, image encoding with row
 * prediction, and UTF-8 decoding. Most tests write a document to bytes, save it with PdfOnDisk and
 * judge it by what the external tools read back. That checks the file as a reader sees it. Test
 * pictures come from small generators with known samples, so the read-back pixels can be compared
 * byte for byte.
 */
#include <array>
#include <chrono>
#include <cstdint>
#include <latch>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include "pdf/document.hpp"
#include "pdf/games/loaded_ticket_font.hpp"
#include "pdf/games/ticket_assets.hpp"
#include "pdf/object_writer.hpp"
#include "pdf/pdf_error.hpp"
#include "pdf/png_decoder.hpp"
#include "pdf/utf8.hpp"
#include "pdf_reader.hpp"

namespace till::pdf {
namespace {

using ::testing::HasSubstr;

// Encodes pixels as a PNG in memory through libpng's simplified API, throwing with libpng's
// message when writing fails.
std::vector<std::uint8_t> png_file(
    png_uint_32 width, png_uint_32 height, png_uint_32 format, const std::vector<std::uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the size needed; the second writes into a
    // buffer of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> file(size);
    if (png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
        throw std::runtime_error(image.message);
    }
    // After the second call, size holds the bytes actually written, which can be fewer than first
    // reported.
    file.resize(size);
    return file;
}

TEST(PngDecoder, DropsAlphaKeepingTheColourOfTransparentPixels)
{
    // A red pixel that is fully transparent, then an opaque blue one.
    const auto file = png_file(2, 1, PNG_FORMAT_RGBA, {255, 0, 0, 0, 0, 0, 255, 255});
    // The transparent red keeps its colour, 255 0 0, rather than being blended toward a
    // background; the alpha bytes 0 and 255 are simply dropped.
    const Image picture = decode_png_without_alpha(file);
    EXPECT_EQ(picture.color_space, ColorSpace::DeviceRGB);
    EXPECT_EQ(picture.samples, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));
}

TEST(PngDecoder, GreyPicturesStayGrey)
{
    // Three grey-and-alpha pixels: the alpha bytes 0, 128 and 255 go, and the greys 10, 128 and
    // 250 stay.
    const auto file = png_file(3, 1, PNG_FORMAT_GA, {10, 0, 128, 128, 250, 255});
    const Image picture = decode_png_without_alpha(file);
    EXPECT_EQ(picture.color_space, ColorSpace::DeviceGray);
    EXPECT_EQ(picture.samples, (std::vector<std::uint8_t>{10, 128, 250}));
}

TEST(PngDecoder, TheBuiltInLogoIsTheInterlacedRgbaPicture)
{
    const auto logo = games::logo_png();
    // In a PNG, the 8 signature bytes are followed by the IHDR chunk's 4-byte length and 4-byte
    // type, then width and height of 4 bytes each. That puts the bit depth at 24, the colour type
    // at 25 and the interlace method at 28. 33 bytes are the signature plus the whole IHDR chunk.
    ASSERT_GT(logo.size(), 33u);
    EXPECT_EQ(logo[28], 1) << "interlaced";
    EXPECT_EQ(logo[25], 6) << "RGBA";
    const Image picture = decode_png_without_alpha(logo);
    EXPECT_EQ(picture.width, 1444u);
    EXPECT_EQ(picture.height, 323u);
    // Its transparent corner prints white.
    EXPECT_EQ(picture.samples[0], 255);
}

TEST(PngDecoder, RefusesWhatIsNotAPng)
{
    // Starts like the PNG signature but stops after six bytes.
    const std::vector<std::uint8_t> broken{0x89, 'P', 'N', 'G', 0, 0};
    EXPECT_THROW(decode_png_without_alpha(broken), PngError);
    auto truncated = png_file(2, 2, PNG_FORMAT_RGB, std::vector<std::uint8_t>(12, 7));
    // Cutting the last 20 bytes removes the 12-byte end chunk and the tail of the image data chunk
    // before it.
    truncated.resize(truncated.size() - 20);
    EXPECT_THROW(decode_png_without_alpha(truncated), PngError);
}

TEST(Document, RefusesAFontThatIsNotTrueType)
{
    const std::vector<std::uint8_t> not_a_font(1000, 0x42);
    try {
        // 1000 bytes of 0x42 hold no font tables at all.
        Document({"x", 80, 80, "Layer 1", std::make_shared<const TrueTypeFont>(not_a_font)});
        FAIL() << "no error";
    } catch (const PdfError& error) {
        EXPECT_STREQ(error.what(), "the font is not a TrueType font with glyph outlines");
    }
}

TEST(Document, TextThatTheFontLacksKeepsTheRestExtractable)
{
    // The title has parentheses and a backslash, which a PDF string must escape, and the layer
    // name has a non-ASCII letter.
    Document document({"Prueba ( \\ )", 60, 30, "Capa ñ", games::loaded_ticket_font()});
    // 日本 is the text the font lacks; cañón before it and fin after it must still extract.
    document.text("cañón 日本 fin", 8, {5, 20});
    const testing::PdfOnDisk pdf(document.write(std::chrono::system_clock::now()));
    EXPECT_THAT(pdf.text(), HasSubstr("cañón"));
    EXPECT_THAT(pdf.text(), HasSubstr("fin"));
    // pdfinfo pads its labels with spaces; the title must come back with its parentheses and
    // backslash as given.
    EXPECT_THAT(pdf.info(), HasSubstr("Title:           Prueba ( \\ )\n"));
    EXPECT_THAT(pdf.qpdf_check(), HasSubstr("No syntax or stream encoding errors found"));
}

// A text far longer than the pieces its glyph codes are written in, with characters
// of one, two and three bytes, reads back whole; set small enough to fit the page.
TEST(Document, ALongTextReadsBackWhole)
{
    std::string text;
    // Each repeat is 9 bytes in 6 characters (ñ takes 2 bytes and € takes 3), so 3000 repeats give
    // 27,000 bytes.
    for (int i = 0; i < 3000; ++i) {
        text += "Año €" + std::to_string(i % 10);
    }
    Document document({"x", 200, 30, "Layer 1", games::loaded_ticket_font()});
    document.text(text, 0.2, {0, 20});
    const testing::PdfOnDisk pdf(document.write(std::chrono::system_clock::now()));
    // pdftotext breaks lines and pages and may add or drop spaces, so newlines, form feeds and
    // spaces are removed before comparing.
    std::string read = pdf.text_around_page(0);
    std::erase(read, '\n');
    std::erase(read, '\f');
    std::string without_spaces = text;
    std::erase(without_spaces, ' ');
    std::erase(read, ' ');
    EXPECT_EQ(read, without_spaces);
}

// A stream handed over in pieces is compressed where that pays and written as it
// stands where it does not; either way a reader gets back exactly its bytes.
TEST(ObjectWriter, WritesAStreamGivenInPieces)
{
    std::string noise;
    std::uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        // A linear congruential generator with a fixed seed; the top byte taken at each step gives
        // bytes that repeat too rarely for deflate to shrink them.
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool compressed;
    };
    // 300 copies of one 13-byte line compress well. The noise is split with an empty piece in the
    // middle, which must add nothing.
    const Case cases[] = {{"repeats", std::vector<std::string>(300, "0041 0042 Tj\n"), true},
        {"noise", {noise.substr(0, 1000), "", noise.substr(1000)}, false}};
    for (const auto& [name, pieces, compressed] : cases) {
        ObjectWriter writer;
        // Reserved in order, these become objects 1, 2 and 3, which is why the data stream is read
        // back as object 3.
        const ObjectRef catalog = writer.reserve();
        const ObjectRef pages = writer.reserve();
        const ObjectRef data = writer.reserve();
        writer.write_object(
            catalog, "<< /Type /Catalog /Pages " + pages.reference() + " /Data " + data.reference() + " >>");
        writer.write_object(pages, "<< /Type /Pages /Kids [] /Count 0 >>");
        int runs = 0;
        // runs counts how often the writer calls this producer.
        writer.write_stream(data, "/Kind /Test", [&](const ObjectWriter::StreamSink& put) {
            ++runs;
            for (const auto& piece : pieces) {
                put(piece);
            }
        });
        const testing::PdfOnDisk pdf(std::move(writer).finish(catalog, catalog, {}));
        std::string whole;
        for (const auto& piece : pieces) {
            whole += piece;
        }
        // --filtered-stream-data undoes any filter, so the bytes must equal the pieces joined,
        // whichever way the writer stored them.
        EXPECT_EQ(testing::run_tool({"qpdf", "--show-object=3", "--filtered-stream-data", pdf.path().string()}), whole)
            << name;
        EXPECT_EQ(pdf.objects().at("obj:3 0 R").value("/Filter", "") == "/FlateDecode", compressed) << name;
        // Compressed streams are produced once and stored ones twice, the writer calling the
        // producer again to write the bytes as they stand.
        EXPECT_EQ(runs, compressed ? 1 : 2) << name;
    }
}

TEST(Document, PlacesAPictureWithItsOwnSize)
{
    Document document({"x", 50, 50, "Layer 1", games::loaded_ticket_font()});
    // A 2 × 2 RGB picture needs 12 samples; 11 must be refused.
    EXPECT_THROW(document.image(std::make_shared<const EncodedImage>(
                                    encode_image({2, 2, ColorSpace::DeviceRGB, std::vector<std::uint8_t>(11)})),
                     {0, 0}, 1, 1),
        PdfError);
    // Drawn 25.4 by 12.7 mm, that is 1 by 0.5 inch, so 2 rows over half an inch also give 4 per
    // inch, and pdfimages lists x-ppi and y-ppi of 4.
    document.image(std::make_shared<const EncodedImage>(
                       encode_image({4, 2, ColorSpace::DeviceGray, std::vector<std::uint8_t>(8, 0)})),
        {10, 10}, 25.4, 12.7);
    const testing::PdfOnDisk pdf(document.write(std::chrono::system_clock::now()));
    // 4 pixels over 25.4 mm is 4 pixels per inch.
    EXPECT_THAT(pdf.images(), ::testing::ContainsRegex("image +4 +2 +gray +1 +8 +image +no +[0-9]+ +0 +4 +4 "));
}

TEST(Document, RefusesAPageThatIsNoPage)
{
    struct Case {
        double width;
        double height;
        const char* size_text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // 3 points are 1.0583 mm.
    const Case cases[] = {{0, 80, "0 x 80"}, {-58, 80, "-58 x 80"}, {nan, 80, "nan x 80"}, {infinity, 80, "inf x 80"},
        {80, 0, "80 x 0"}, {80, -infinity, "80 x -inf"}, {1.05, 80, "1.05 x 80"}, {80, 1.05, "80 x 1.05"}};
    // Zero, negative, NaN and infinite sides and sides just under 3 points must each throw, with
    // the sizes printed as given, nan and inf included.
    for (const auto& [width, height, size_text] : cases) {
        try {
            Document({"x", width, height, "Layer 1", games::loaded_ticket_font()});
            ADD_FAILURE() << "no error for " << size_text;
        } catch (const PdfError& error) {
            EXPECT_EQ(std::string(error.what()),
                std::string("a page of ") + size_text
                    + " mm is not a page: each side must be finite and at least 3 points");
        }
    }
}

TEST(Document, TakesThePageOfLeastSize)
{
    // 1.06 mm is 1.06 × 2.834646 = 3.0047 points, just over the least of 3.
    Document document({"x", 1.06, 1.06, "Layer 1", games::loaded_ticket_font()});
    const testing::PdfOnDisk pdf(document.write(std::chrono::system_clock::now()));
    EXPECT_THAT(pdf.info(), HasSubstr("Page size:       3.0047 x 3.0047 pts"));
}

TEST(TrueTypeFont, OneFontSubsetsAlikeFromManyThreadsAtOnce)
{
    const auto font = games::loaded_ticket_font();
    const std::vector<std::set<char32_t>> texts{
        {U'A', U'p', U'u', U'e', U's', U't', U'a'}, {U'0', U'1', U'2', U'.', U','}, {U'ñ', U'é', U'¡', U'M', U'O'}, {}};
    std::vector<std::vector<std::uint8_t>> alone;
    for (const auto& text : texts) {
        // Each set's subset made on one thread is the reference; the empty set is among them.
        alone.push_back(font->subset(text).program);
    }
    std::vector<int> mismatches(8, 0);
    {
        // The latch holds all eight threads until each has arrived, so their subset calls overlap.
        std::latch start(static_cast<std::ptrdiff_t>(mismatches.size()));
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < mismatches.size(); ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (std::size_t round = 0; round < 20; ++round) {
                    // Thread t starts at set t mod 4 and then cycles, so at any moment different
                    // threads subset different sets.
                    const std::size_t which = (t + round) % texts.size();
                    // Each thread writes only its own slot, so the counts need no lock.
                    mismatches[t] += font->subset(texts[which]).program != alone[which] ? 1 : 0;
                }
            });
        }
    }
    // The jthreads joined when the block above closed, so every count is final here.
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST(Document, NeedsAFont) { EXPECT_THROW(Document({"x", 80, 80, "Layer 1", nullptr}), PdfError); }

// A grey QR-like picture of 8 × 8 pixel blocks, and a colour one with single pixels
// changing from row to row, which PNG prediction must carry across rows exactly.
Image blocky_grey_picture()
{
    Image picture{64, 48, ColorSpace::DeviceGray, {}};
    for (std::size_t y = 0; y < picture.height; ++y) {
        for (std::size_t x = 0; x < picture.width; ++x) {
            // A pixel is black when its block's (bx × 7 + by × 3) mod 5 is 0 or 1. Block (0,0)
            // gives 0, black; block (1,0) gives 7 mod 5 = 2, white.
            picture.samples.push_back(((x / 8) * 7 + (y / 8) * 3) % 5 < 2 ? 0 : 255);
        }
    }
    return picture;
}

Image graded_colour_picture()
{
    Image picture{40, 30, ColorSpace::DeviceRGB, {}};
    for (std::size_t y = 0; y < picture.height; ++y) {
        for (std::size_t x = 0; x < picture.width; ++x) {
            for (const std::size_t c : {0u, 1u, 2u}) {
                // The cast keeps the low byte: x 39, y 29 and blue (c = 2) give 234 + 957 = 1191,
                // which wraps to 167.
                picture.samples.push_back(static_cast<std::uint8_t>(x * 6 + y * (c + 1) * 11));
            }
        }
    }
    return picture;
}

// Samples that no compression makes smaller: they go as they stand.
Image noise_picture()
{
    Image picture{50, 50, ColorSpace::DeviceGray, {}};
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < picture.width * picture.height; ++i) {
        // The same generator and seed as the stream test, so the samples are the same bytes on
        // every run.
        state = state * 1664525u + 1013904223u;
        picture.samples.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    return picture;
}

std::vector<std::uint8_t> as_rgb(const Image& picture)
{
    // PdfOnDisk::image_rgb_samples gives grey images as RGB triples, so grey pictures are widened
    // to match.
    if (picture.color_space == ColorSpace::DeviceRGB) {
        return picture.samples;
    }
    std::vector<std::uint8_t> rgb;
    for (const auto grey : picture.samples) {
        rgb.insert(rgb.end(), 3, grey);
    }
    return rgb;
}

TEST(EncodeBlockyImage, ReadsBackAsTheSamePixels)
{
    struct Case {
        const char* name;
        Image picture;
        bool predicted;
    };
    const Case cases[] = {{"blocky grey", blocky_grey_picture(), true},
        {"graded colour", graded_colour_picture(), true}, {"noise", noise_picture(), false}};
    for (const auto& [name, picture, predicted] : cases) {
        const auto encoded = std::make_shared<const EncodedImage>(encode_blocky_image(picture));
        // Structured pictures must be both up-predicted and deflated; noise must be neither.
        EXPECT_EQ(encoded->up_predicted, predicted) << name;
        EXPECT_EQ(encoded->samples.flate, predicted) << name;
        Document document({"x", 50, 50, "Layer 1", games::loaded_ticket_font()});
        document.image(encoded, {5, 5}, 20, 20);
        const testing::PdfOnDisk pdf(document.write(std::chrono::system_clock::now()));
        EXPECT_THAT(pdf.qpdf_check(), HasSubstr("No syntax or stream encoding errors found")) << name;
        // One image is drawn, so exactly one sample set must come back.
        const auto samples = pdf.image_rgb_samples();
        ASSERT_EQ(samples.size(), 1u) << name;
        EXPECT_EQ(samples[0], as_rgb(picture)) << name;
    }
}

TEST(EncodeBlockyImage, RepeatedRowsCostNearlyNothing)
{
    const Image picture = blocky_grey_picture();
    Image taller = picture;
    // Eight times the rows, each block row eight times as high.
    taller.height *= 8;
    taller.samples.clear();
    for (std::size_t y = 0; y < taller.height; ++y) {
        // Output row y copies source row y / 8: rows 0 to 7 copy row 0, rows 8 to 15 copy row 1,
        // and so on.
        const auto row = picture.samples.begin() + static_cast<std::ptrdiff_t>((y / 8) * picture.width);
        taller.samples.insert(taller.samples.end(), row, row + static_cast<std::ptrdiff_t>(picture.width));
    }
    // small is the 48-row picture and large the 384-row one, 336 rows more, so the limit is 672
    // bytes.
    const auto small = encode_blocky_image(picture).samples.bytes.size();
    const auto large = encode_blocky_image(taller).samples.bytes.size();
    // Under 2 bytes for each added row of 64 samples, which repeats the one above.
    EXPECT_LT(large - small, 2 * (taller.height - picture.height)) << small << " then " << large;
}

TEST(EncodeImage, RefusesSamplesThatDoNotMatchTheSize)
{
    const Image short_of_one{2, 2, ColorSpace::DeviceRGB, std::vector<std::uint8_t>(11)};
    EXPECT_THROW(encode_image(short_of_one), PdfError);
    EXPECT_THROW(encode_blocky_image(short_of_one), PdfError);
    // A 0 × 0 picture is refused by the blocky encoder, though its empty samples do match its
    // size.
    EXPECT_THROW(encode_blocky_image({0, 0, ColorSpace::DeviceGray, {}}), PdfError);
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters)
{
    const std::vector<char32_t> expected{U'a', 0xfffd, U'b', 0xfffd, 0xfffd, U'ñ', 0x1d11e};
    // The literal is split so that a hex escape cannot swallow the letter after it, as "\xffb"
    // would. \xff is one replacement, and the lone lead \xc3 before \xe0 is another. The overlong
    // \xe0\x80\xaf yields a single one for all three bytes. \xc3\xb1 is ñ, and the four-byte run
    // is U+1D11E.
    EXPECT_EQ(decode_utf8("a\xff"
                          "b\xc3"
                          "\xe0\x80\xaf"
                          "\xc3\xb1\xf0\x9d\x84\x9e"),
        expected);
}

} // namespace
} // namespace till::pdf
