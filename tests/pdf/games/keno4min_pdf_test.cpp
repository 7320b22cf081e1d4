/*
 * Checks the keno 4-minute ticket PDF through command and builder calls, reading each document
 * back with PdfOnDisk and its text, image, font, object and QR listings. Parameterized suites pin
 * page height to the layout formula and cover valid and invalid paper widths; single tests fix
 * text positions, wording, centring, embedded resources and document metadata. Distances are given
 * in millimetres, converted from points, and the layout rules are checked only from the outside
 * through these measurements.
 */
#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/command_error.hpp"
#include "commands/pdf/generate_keno4min_pdf.hpp"
#include "config/deployment.hpp"
#include "pdf/games/keno4min.hpp"
#include "pdf/games/logo_image.hpp"
#include "pdf/games/ticket_assets.hpp"
#include "pdf_reader.hpp"
#include "ticket_fixture.hpp"

namespace till::pdf::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Height over width of the built-in logo, whose pixel size the image listings show as 1444 by 323;
// the logo is drawn at page width less 10 mm.
constexpr double logo_height_per_width = 323.0 / 1444.0;

// Goes through the command entry point, so a failure arrives as a CommandError with its prefixed
// message.
std::vector<std::uint8_t> ticket_pdf(const keno::Keno4MinTicket& ticket, const SettingsCase& settings)
{
    return commands::pdf::generate_keno4min_pdf(ticket, settings_of(settings));
}

double millimetres(double points) { return points / points_per_millimetre; }

// pdftotext boxes a word from ascent to descent; the baseline lies |descent| above
// its lower edge. The font's descent (per 1000) comes from the document itself.
double baseline_from_top(const Word& word, double size_points, const PdfOnDisk& pdf)
{
    // Uses the first font descriptor found; the ticket embeds a single font, as the font test
    // checks.
    const auto objects = pdf.objects();
    for (const auto& [key, object] : objects.items()) {
        if (object.value("/Type", "") == "/FontDescriptor") {
            // y_max is the box's lower edge measured from the top; the descent is negative, so
            // adding descent/1000 times the size moves up to the baseline.
            return millimetres(word.y_max + object.at("/Descent").get<double>() / 1000 * size_points);
        }
    }
    throw std::runtime_error("no font descriptor");
}

struct HeightCase {
    const char* name;
    SettingsCase settings;
    std::vector<std::size_t> picks; // one bet line per element
    // Millimetres, computed from the formula above the instantiation.
    double expected_height;
};

class PageHeight : public ::testing::TestWithParam<HeightCase> { };

TEST_P(PageHeight, FollowsTheContent)
{
    const auto& c = GetParam();
    std::vector<keno::Bet> bets;
    // Each pick k becomes one bet of k numbers staked at 1000.
    for (const auto k : c.picks) {
        bets.push_back(bet_of(k, 1000));
    }
    const PdfOnDisk pdf(ticket_pdf(ticket_with(bets), c.settings));
    const auto size = pdf.page_size();
    EXPECT_NEAR(millimetres(size.width_points), c.settings.width, 0.001);
    // Worked with the formula: one line of five numbers at 80 mm is 26 + 9 + 8.5 + 3.8 + (4 + 7) +
    // 10 + 5 = 73.3. Lines of more than seven numbers take 8 instead of 4, turning off the hint
    // removes 5, and a logo replaces the 9 with 70 times the logo's aspect ratio plus 12.
    EXPECT_NEAR(millimetres(size.height_points), c.expected_height, 0.001);
}

// P = max(Q,16) + (9 | Hl+12) + (8.5 | 3.5) + 3.8 + sum(4|8 + 7) + 10 + (5 with info) + 5
INSTANTIATE_TEST_SUITE_P(Keno4MinTicket, PageHeight,
    ::testing::Values(HeightCase{"one_line_of_five", {80, true, false, false, ""}, {5}, 73.3},
        HeightCase{"no_lines", {80, true, false, false, ""}, {}, 26 + 9 + 8.5 + 3.8 + 10 + 5},
        HeightCase{"seven_and_eight_numbers", {80, true, false, false, ""}, {7, 8}, 62.3 + 11 + 15},
        HeightCase{"twelve_numbers", {80, true, false, false, ""}, {12}, 62.3 + 15},
        HeightCase{"hint_off", {80, true, true, false, ""}, {5}, 73.3 - 5},
        HeightCase{"info_shown", {80, true, false, true, "Gracias"}, {5}, 78.3},
        HeightCase{"info_empty", {80, true, false, true, ""}, {5}, 73.3},
        HeightCase{"info_not_shown", {80, true, false, false, "Gracias"}, {5}, 73.3},
        HeightCase{"logo_on_80", {80, false, false, false, ""}, {5}, 73.3 - 9 + 70 * logo_height_per_width + 12},
        HeightCase{"logo_on_58", {58, false, false, false, ""}, {1, 1},
            19 + 48 * logo_height_per_width + 12 + 8.5 + 3.8 + 22 + 15},
        HeightCase{"narrow_qr_below_16", {30, true, true, false, ""}, {3}, 16 + 9 + 3.5 + 3.8 + 11 + 15}),
    [](const auto& test) { return std::string(test.param.name); });

struct PaperCase {
    const char* name;
    double width;
    bool logo_wanted;
    // When set, the expected page height in millimetres for one line of five numbers.
    std::optional<double> page_height; // none: no page, an error
    bool logo_drawn = false;
};

class PaperWidth : public ::testing::TestWithParam<PaperCase> { };

TEST_P(PaperWidth, GivesASoundPageOrAClearError)
{
    const auto& c = GetParam();
    const auto ticket = ticket_with({bet_of(5, 1000)});
    const SettingsCase settings{c.width, !c.logo_wanted, false, false, ""};
    // Unusable widths must be refused with the command's message and produce no page.
    if (!c.page_height) {
        try {
            ticket_pdf(ticket, settings);
            FAIL() << "no error";
        } catch (const commands::CommandError& error) {
            EXPECT_STREQ(error.what(), "PDF error: the paper width must be from 3 points (about 1.06 mm) to 5080 mm");
        }
        return;
    }
    const PdfOnDisk pdf(ticket_pdf(ticket, settings));
    // pdfinfo gives six significant digits.
    const auto within = [](double millimetres_wanted) { return std::max(0.001, millimetres_wanted * 2e-6); };
    EXPECT_NEAR(millimetres(pdf.page_size().width_points), c.width, within(c.width));
    EXPECT_NEAR(millimetres(pdf.page_size().height_points), *c.page_height, within(*c.page_height));
    // The logo is the only image 1444 pixels wide, so its presence shows whether it was drawn.
    EXPECT_EQ(pdf.images().find(" 1444 ") != std::string::npos, c.logo_drawn);
    EXPECT_THAT(pdf.qpdf_check(), HasSubstr("No syntax or stream encoding errors found"));
}

// With one line of five numbers and the hint box: P = max(Q,16) + (9 | Hl+12) + 8.5 + 3.8 + 11 + 15.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// 38.3 is 8.5 + 3.8 + 11 + 15 from the formula above; below 10 mm the QR term stays at its floor
// of 16 and the logo gives way to the plain 9.
INSTANTIATE_TEST_SUITE_P(Keno4MinTicket, PaperWidth,
    ::testing::Values(PaperCase{"zero", 0, true, std::nullopt}, PaperCase{"negative", -80, false, std::nullopt},
        PaperCase{"not_a_number", nan, true, std::nullopt}, PaperCase{"infinite", infinity, false, std::nullopt},
        PaperCase{"minus_infinite", -infinity, false, std::nullopt},
        // PDF's least page side is 3 points, 1.058333 mm.
        PaperCase{"below_three_points", 1.0583, true, std::nullopt},
        PaperCase{"above_5080", 5080.01, false, std::nullopt}, PaperCase{"astronomical", 1e300, true, std::nullopt},
        // Below 10 mm the page stands; the logo would have a negative width there.
        PaperCase{"three_points", 1.0584, true, 16 + 9 + 38.3}, PaperCase{"two", 2, true, 16 + 9 + 38.3},
        PaperCase{"three", 3, true, 16 + 9 + 38.3}, PaperCase{"eight", 8, true, 16 + 9 + 38.3},
        PaperCase{"just_under_ten", 9.99, true, 16 + 9 + 38.3},
        // At 10 mm the logo is drawn with no width and no height.
        PaperCase{"ten", 10, true, 16 + 12 + 38.3, true}, PaperCase{"ten_logo_off", 10, false, 16 + 9 + 38.3},
        PaperCase{"just_over_ten", 10.5, true, 16 + 0.5 * logo_height_per_width + 12 + 38.3, true},
        PaperCase{"widest", 5080, false, 1693 + 9 + 38.3}),
    [](const auto& test) { return std::string(test.param.name); });

// Readers cut words off at the page's edge: the first word that begins so.
Word word_starting(const PdfOnDisk& pdf, std::string_view start)
{
    const auto words = pdf.words();
    const auto found
        = std::find_if(words.begin(), words.end(), [start](const Word& w) { return w.text.starts_with(start); });
    // Throws rather than returning an empty word, so a missing line fails the test with its prefix
    // named.
    if (found == words.end()) {
        throw std::runtime_error("no word starts with " + std::string(start));
    }
    return *found;
}

TEST(Keno4MinTicket, OnTenMillimetrePaperTheLogoTakesNoRoomButItsMargins)
{
    // Logo on at 10 mm: the page is 16 + 12 + 38.3 = 66.3 mm high, the logo's height is zero, and
    // its margins alone push the count line's baseline to 10 mm instead of 5.
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {10, false, false, false, ""}));
    EXPECT_THAT(pdf.info(), HasSubstr("Page size:       28.3465 x 187.937 pts\n"));
    EXPECT_NEAR(baseline_from_top(word_starting(pdf, "Apue"), 8, pdf), 10, 0.02);
    // The QR code lies 4 mm lower; the texts beside it run off the page to the right.
    EXPECT_NEAR(baseline_from_top(word_starting(pdf, "#"), 7, pdf), 14 + 12.5, 0.02);
    EXPECT_THAT(pdf.text_around_page(0), HasSubstr("Keno 4min"));
    EXPECT_THAT(pdf.images(), ::testing::ContainsRegex("image +1444 +323 +rgb "));
}

TEST(Keno4MinTicket, OnTwoMillimetrePaperEveryLineIsLaidOut)
{
    // At 2 mm the logo is not drawn and the info line adds 5, so the height is 16 + 9 + 38.3 + 5 =
    // 68.3 mm.
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {2, false, false, true, "Gracias"}));
    EXPECT_THAT(pdf.info(), HasSubstr("Page size:       5.6693 x 193.606 pts\n"));
    // Texts start at W - 5 = -3 mm, off the page to the left: every line is there all the same.
    const std::string text = pdf.text_around_page(20);
    for (const char* line : {"Apuestas (1)", "000123-4567", "Keno 4min", "#4711", "Escanee el QR con su télefono",
             "Apuesta - 1,2,3,4,5\n", "1.000 COP x150 = 150.000 COP*", "MONTO: 1.000 COP", "Gracias"}) {
        EXPECT_THAT(text, HasSubstr(line));
    }
    // A QR code of 264 by 264 pixels, as on the wide page, although the page is only 2 mm wide.
    EXPECT_THAT(pdf.images(), ::testing::ContainsRegex("image +264 +264 +gray "));
    EXPECT_THAT(pdf.qpdf_check(), HasSubstr("No syntax or stream encoding errors found"));
}

TEST(Keno4MinTicket, ALogoThatCannotBeDecodedLaysTheTicketOutAsWithoutIt)
{
    // Each case decodes its own OnceDecodedLogo from these bytes, so the built-in logo shared by
    // other tests is not touched.
    const auto built_in = games::logo_png();
    const std::vector<std::uint8_t> cut_in_half(built_in.begin(), built_in.begin() + built_in.size() / 2);
    std::vector<std::uint8_t> damaged_header(built_in.begin(), built_in.end());
    damaged_header[18] ^= 0x55; // inside the width, which its checksum then fails
    struct Case {
        const char* name;
        std::vector<std::uint8_t> png;
    };
    const Case cases[] = {{"empty", {}}, {"not a PNG", std::vector<std::uint8_t>(2000, 0x42)},
        {"cut in half", cut_in_half}, {"damaged header", damaged_header}};

    const auto ticket = ticket_with({bet_of(5, 1000)});
    const auto logo_on = settings_of({80, false, false, false, ""});
    const PdfOnDisk without_logo(ticket_pdf(ticket, {80, true, false, false, ""}));
    // A logo that fails to decode must give get() null and a ticket that matches the logo-off
    // ticket in height, text, images and count-line position.
    for (const auto& [name, png] : cases) {
        const games::OnceDecodedLogo logo(png);
        const PdfOnDisk pdf(games::build_keno4min_pdf(ticket, logo_on, logo));
        EXPECT_EQ(logo.get(), nullptr) << name;
        EXPECT_NEAR(pdf.page_size().height_points, without_logo.page_size().height_points, 0.001) << name;
        EXPECT_EQ(pdf.text(), without_logo.text()) << name;
        EXPECT_EQ(pdf.images(), without_logo.images()) << name;
        EXPECT_NEAR(baseline_from_top(pdf.word("Apuestas"), 8, pdf), 5, 0.02) << name;
    }
    // The same way in, a logo that decodes is drawn.
    const games::OnceDecodedLogo good(built_in);
    const PdfOnDisk pdf(games::build_keno4min_pdf(ticket, logo_on, good));
    EXPECT_THAT(pdf.images(), ::testing::ContainsRegex("image +1444 +323 +rgb +3 +8 "));
    // The count line sits the logo's height, 70 mm times its aspect ratio, plus 10 mm below the
    // top.
    EXPECT_NEAR(baseline_from_top(pdf.word("Apuestas"), 8, pdf), 70 * logo_height_per_width + 10, 0.02);
}

TEST(Keno4MinTicket, PrintsEveryLineOfTheLayout)
{
    keno::Bet twelve = bet_of(12, 500);
    // Stakes 2000 + 1000 + 500 give the MONTO of 3.500 COP; the twelve-number bet wraps after
    // seven numbers onto a second line.
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(1, 2000), bet_of(5, 1000), twelve}),
        {80, true, false, true, "Año nuevo, señor: ¡suerte!"}));
    const std::string text = pdf.text();
    for (const char* line :
        {"Apuestas (3)", "000123-4567", "02.03.2025, 00:05:00", "Keno 4min", "#4711", "Escanee el QR con su télefono",
            "para verificar el ticket", "Apuesta - 1\n", "2.000 COP x3.5 = 7.000 COP*", "Apuesta - 1,2,3,4,5\n",
            "1.000 COP x150 = 150.000 COP*", "Apuesta - 1,2,3,4,5,6,7\n8,9,10,11,12\n", "500 COP x0 = 0 COP*",
            "*Las ganancias maximas posibles", "MONTO: 3.500 COP", "Año nuevo, señor: ¡suerte!"}) {
        EXPECT_THAT(text, HasSubstr(line));
    }
}

TEST(Keno4MinTicket, WithoutBetLinesShowsAZeroTotal)
{
    // Default settings and an empty bet list: the count and total still print, both zero.
    const PdfOnDisk pdf(ticket_pdf(ticket_with({}), {}));
    const std::string text = pdf.text();
    EXPECT_THAT(text, HasSubstr("Apuestas (0)"));
    EXPECT_THAT(text, HasSubstr("MONTO: 0 COP"));
    EXPECT_THAT(text, Not(HasSubstr("Apuesta -")));
}

TEST(Keno4MinTicket, HintAndInfoAppearOnlyWhenAsked)
{
    // The hint is off and showInfo is false, so neither text may appear even though an info text
    // is given.
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(2, 100)}), {80, true, true, false, "Gracias por jugar"}));
    const std::string text = pdf.text();
    EXPECT_THAT(text, Not(HasSubstr("Escanee")));
    EXPECT_THAT(text, Not(HasSubstr("Gracias")));
}

TEST(Keno4MinTicket, ExtremeStakesPrintAtTheIntegerLimit)
{
    // A stake of 1e30 prints as the largest 64-bit signed integer; the negative stake prints
    // unchanged; both bets pay x0.
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(11, 1e30), bet_of(0, -123)}), {}));
    const std::string text = pdf.text();
    EXPECT_THAT(text, HasSubstr("9.223.372.036.854.775.807 COP x0 = 0 COP*"));
    EXPECT_THAT(text, HasSubstr("-123 COP x0 = 0 COP*"));
}

TEST(Keno4MinTicket, CentresTextsByTheirByteLength)
{
    // 60 bytes: wider than the rule lets 70 mm hold, though its 30 letters would fit.
    std::string long_info;
    for (int i = 0; i < 30; ++i) {
        long_info += "ñ";
    }
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {80, true, false, true, long_info}));
    // Each byte counts 1.411111 mm: "Apuestas (1)" is 12 bytes, so it starts 8.47 mm left of the
    // 40 mm centre.
    EXPECT_NEAR(millimetres(pdf.word("Apuestas").x_min), 40 - 12 * 1.411111 / 2, 0.01);
    // "Escanee el QR con su télefono" has 29 letters but 30 bytes because é takes two, giving 30 ×
    // 1.411111 / 2 = 21.166667.
    EXPECT_NEAR(millimetres(pdf.word("Escanee").x_min), 40 - 21.166667, 0.01);
    // "para verificar el ticket" is 24 bytes, half of which span 16.933333 mm.
    EXPECT_NEAR(millimetres(pdf.word("para").x_min), 40 - 16.933333, 0.01);
    // 60 bytes span 84.7 mm, more than the 70 mm between the margins, so the text starts at the
    // left margin.
    EXPECT_NEAR(millimetres(pdf.word(long_info).x_min), 5, 0.01);
}

TEST(Keno4MinTicket, OnAPageNarrowerThanTenCentredTextsStartAtWidthLessFive)
{
    const PdfOnDisk pdf(ticket_pdf(ticket_with({}), {8, true, false, false, ""}));
    // W - 5 = 8 - 5 = 3 mm.
    EXPECT_NEAR(millimetres(word_starting(pdf, "Apue").x_min), 3, 0.01);
}

TEST(Keno4MinTicket, PlacesLinesByDistanceFromTheTop)
{
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {80, true, false, false, ""}));
    const double height = millimetres(pdf.page_size().height_points);
    EXPECT_NEAR(baseline_from_top(pdf.word("Apuestas"), 8, pdf), 5, 0.02);
    // MONTO's baseline lies 9.7 mm above the bottom edge.
    EXPECT_NEAR(height - baseline_from_top(pdf.word("MONTO:"), 10, pdf), 9.7, 0.02);
    // Left margin 5, plus the 26 mm QR code, plus a 1 mm gap.
    EXPECT_NEAR(millimetres(pdf.word("000123-4567").x_min), 5 + 26 + 1, 0.01);
    EXPECT_NEAR(baseline_from_top(pdf.word("#4711"), 7, pdf), 9 + 12.5, 0.02);
}

TEST(Keno4MinTicket, LogoMovesTheCountLineDown)
{
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {80, false, false, false, ""}));
    EXPECT_NEAR(baseline_from_top(pdf.word("Apuestas"), 8, pdf), 70 * logo_height_per_width + 10, 0.02);
}

TEST(Keno4MinTicket, EmbedsOneSubsetFontWithItsTextMapping)
{
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {}));
    const std::string fonts = pdf.fonts();
    EXPECT_THAT(fonts,
        ::testing::ContainsRegex("[A-Z]{6}\\+RobotoCondensed-SemiBold +CID TrueType +Identity-H +yes +yes +yes"));
    // pdffonts prints two header lines, so three newlines mean exactly one embedded font.
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts; // two header lines, one font
}

TEST(Keno4MinTicket, ImagesAreTheLogoAndAnEightPixelPerModuleQrCode)
{
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {80, false, false, false, ""}));
    const std::string images = pdf.images();
    EXPECT_THAT(images, ::testing::ContainsRegex("image +1444 +323 +rgb +3 +8 "));
    // A ULID address needs version 4 at level M: 33 modules of 8 pixels, 26 mm wide.
    EXPECT_THAT(images, ::testing::ContainsRegex("image +264 +264 +gray +1 +8 +image +no +[0-9]+ +0 +258 +258"));
}

TEST(Keno4MinTicket, QrCodeReadsAsTheVerificationAddress)
{
    const auto ticket = ticket_with({bet_of(5, 1000)});
    for (const double width : {80.0, 58.0}) {
        const PdfOnDisk pdf(ticket_pdf(ticket, {width, false, false, false, ""}));
        // Decoded from a 300 dpi rendering, the code must read the verification address at both
        // paper widths.
        EXPECT_THAT(pdf.qr_codes(300),
            ::testing::ElementsAre(std::string(deployment::verification_site) + "/verify_ticket/" + ticket.id))
            << "width " << width;
    }
}

TEST(Keno4MinTicket, DocumentIsAValidPdf13WithTitleDatesAndLayer)
{
    const auto before = std::chrono::system_clock::now();
    const PdfOnDisk pdf(ticket_pdf(ticket_with({bet_of(5, 1000)}), {80, false, false, false, ""}));
    EXPECT_THAT(pdf.qpdf_check(), HasSubstr("No syntax or stream encoding errors found"));

    const std::string info = pdf.info();
    EXPECT_THAT(info, HasSubstr("Title:           Keno 4min Ticket\n"));
    EXPECT_THAT(info, HasSubstr("PDF version:     1.3\n"));
    EXPECT_THAT(info, HasSubstr("Pages:           1\n"));
    // The expected date is taken from before the build, in the clock's own days.
    const auto today = std::chrono::floor<std::chrono::days>(before);
    const std::chrono::year_month_day ymd{today};
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
        static_cast<unsigned>(ymd.day()));
    EXPECT_THAT(info, HasSubstr(std::string("CreationDate:    ") + date));
    EXPECT_THAT(info, HasSubstr(std::string("ModDate:         ") + date));

    const auto objects = pdf.objects();
    std::string layer_ref;
    for (const auto& [key, object] : objects.items()) {
        if (object.value("/Type", "") == "/OCG") {
            EXPECT_EQ(object.at("/Name"), "u:Layer 1");
            // Keys look like "obj:N 0 R", so dropping the first four characters leaves the
            // reference the catalog uses.
            layer_ref = key.substr(4); // "obj:N 0 R"
        }
    }
    ASSERT_FALSE(layer_ref.empty());
    for (const auto& [key, object] : objects.items()) {
        if (object.value("/Type", "") == "/Catalog") {
            // The catalog must list exactly one optional content group, the one found above.
            EXPECT_EQ(object.at("/OCProperties").at("/OCGs"), nlohmann::json::array({layer_ref}));
        }
    }
}

TEST(Keno4MinTicket, TwoTicketsCarryDifferentDocumentIdentifiers)
{
    const auto ticket = ticket_with({bet_of(5, 1000)});
    const auto first = ticket_pdf(ticket, {});
    const auto second = ticket_pdf(ticket, {});
    const auto trailer_id = [](const std::vector<std::uint8_t>& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        const auto at = text.rfind("/ID [");
        // Returns the trailer's /ID array from its opening up to the closing bracket.
        return text.substr(at, text.find(']', at) - at);
    };
    // The same ticket built twice must still get different identifiers.
    EXPECT_NE(trailer_id(first), trailer_id(second));
}

TEST(Keno4MinTicket, AnIdTooLongForAnyQrCodeIsAQrError)
{
    auto ticket = ticket_with({bet_of(5, 1000)});
    ticket.id = std::string(4000, 'a');
    try {
        // 4000 letters fit no QR version at level M, and the command adds the "QR code error: "
        // prefix to the encoder's message.
        commands::pdf::generate_keno4min_pdf(ticket, settings_of({}));
        FAIL() << "no error";
    } catch (const commands::CommandError& error) {
        EXPECT_STREQ(error.what(), "QR code error: the text is too long for any QR code version at level M");
    }
}

} // namespace
} // namespace till::pdf::testing
