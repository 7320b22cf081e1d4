#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include "pdf/document.hpp"
#include "pdf/games/ticket_assets.hpp"
#include "pdf/pdf_error.hpp"
#include "pdf/png_decoder.hpp"
#include "pdf/utf8.hpp"
#include "pdf_reader.hpp"

namespace till::pdf {
namespace {

using ::testing::HasSubstr;

std::vector<std::uint8_t> png_file(png_uint_32 width, png_uint_32 height, png_uint_32 format,
                                   const std::vector<std::uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> file(size);
    if (png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
        throw std::runtime_error(image.message);
    }
    file.resize(size);
    return file;
}

TEST(PngDecoder, DropsAlphaKeepingTheColourOfTransparentPixels) {
    // A red pixel that is fully transparent, then an opaque blue one.
    const auto file = png_file(2, 1, PNG_FORMAT_RGBA, {255, 0, 0, 0, 0, 0, 255, 255});
    const Image picture = decode_png_without_alpha(file);
    EXPECT_EQ(picture.color_space, ColorSpace::DeviceRGB);
    EXPECT_EQ(picture.samples, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));
}

TEST(PngDecoder, GreyPicturesStayGrey) {
    const auto file = png_file(3, 1, PNG_FORMAT_GA, {10, 0, 128, 128, 250, 255});
    const Image picture = decode_png_without_alpha(file);
    EXPECT_EQ(picture.color_space, ColorSpace::DeviceGray);
    EXPECT_EQ(picture.samples, (std::vector<std::uint8_t>{10, 128, 250}));
}

TEST(PngDecoder, TheBuiltInLogoIsTheInterlacedRgbaPicture) {
    const auto logo = games::logo_png();
    ASSERT_GT(logo.size(), 33u);
    EXPECT_EQ(logo[28], 1) << "interlaced";
    EXPECT_EQ(logo[25], 6) << "RGBA";
    const Image picture = decode_png_without_alpha(logo);
    EXPECT_EQ(picture.width, 1444u);
    EXPECT_EQ(picture.height, 323u);
    // Its transparent corner prints white.
    EXPECT_EQ(picture.samples[0], 255);
}

TEST(PngDecoder, RefusesWhatIsNotAPng) {
    const std::vector<std::uint8_t> broken{0x89, 'P', 'N', 'G', 0, 0};
    EXPECT_THROW(decode_png_without_alpha(broken), PngError);
    auto truncated = png_file(2, 2, PNG_FORMAT_RGB, std::vector<std::uint8_t>(12, 7));
    truncated.resize(truncated.size() - 20);
    EXPECT_THROW(decode_png_without_alpha(truncated), PngError);
}

TEST(Document, RefusesAFontThatIsNotTrueType) {
    const std::vector<std::uint8_t> not_a_font(1000, 0x42);
    try {
        Document({"x", 80, 80, "Layer 1", not_a_font});
        FAIL() << "no error";
    } catch (const PdfError& error) {
        EXPECT_STREQ(error.what(), "the font is not a TrueType font with glyph outlines");
    }
}

TEST(Document, TextThatTheFontLacksKeepsTheRestExtractable) {
    Document document({"Prueba ( \\ )", 60, 30, "Capa ñ", games::ticket_font()});
    document.text("cañón 日本 fin", 8, {5, 20});
    const testing::PdfOnDisk pdf(document.write(std::chrono::system_clock::now()));
    EXPECT_THAT(pdf.text(), HasSubstr("cañón"));
    EXPECT_THAT(pdf.text(), HasSubstr("fin"));
    EXPECT_THAT(pdf.info(), HasSubstr("Title:           Prueba ( \\ )\n"));
    EXPECT_THAT(pdf.qpdf_check(), HasSubstr("No syntax or stream encoding errors found"));
}

TEST(Document, PlacesAPictureWithItsOwnSize) {
    Document document({"x", 50, 50, "Layer 1", games::ticket_font()});
    EXPECT_THROW(document.image(std::make_shared<const EncodedImage>(
                                    encode_image({2, 2, ColorSpace::DeviceRGB, std::vector<std::uint8_t>(11)})),
                                {0, 0}, 1, 1),
                 PdfError);
    document.image(std::make_shared<const EncodedImage>(
                       encode_image({4, 2, ColorSpace::DeviceGray, std::vector<std::uint8_t>(8, 0)})),
                   {10, 10}, 25.4, 12.7);
    const testing::PdfOnDisk pdf(document.write(std::chrono::system_clock::now()));
    // 4 pixels over 25.4 mm is 4 pixels per inch.
    EXPECT_THAT(pdf.images(), ::testing::ContainsRegex("image +4 +2 +gray +1 +8 +image +no +[0-9]+ +0 +4 +4 "));
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
    const std::vector<char32_t> expected{U'a', 0xfffd, U'b', 0xfffd, 0xfffd, U'ñ', 0x1d11e};
    EXPECT_EQ(decode_utf8("a\xff" "b\xc3" "\xe0\x80\xaf" "\xc3\xb1\xf0\x9d\x84\x9e"), expected);
}

} // namespace
} // namespace till::pdf
