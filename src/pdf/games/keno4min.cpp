/*
 * Builds a Keno 4min ticket as a one-page PDF whose height is worked out before anything is drawn.
 * geometry_of fixes the width, the QR side, the logo size, which optional parts appear and the
 * total page height. lay_out checks the paper width, makes the QR image of the ticket's
 * verification address, creates the Document and draws the ticket from top to bottom. It keeps a
 * running distance d from the top edge, which TicketPage turns into PDF y using that height.
 * build_keno4min_pdf runs lay_out and turns QR and PDF failures into TicketPdfError.
 */
#include "pdf/games/keno4min.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <string_view>

#include "config/deployment.hpp"
#include "keno/keno_pay_table.hpp"
#include "pdf/document.hpp"
#include "pdf/games/keno4min_texts.hpp"
#include "pdf/games/loaded_ticket_font.hpp"
#include "pdf/games/logo_image.hpp"
#include "pdf/pdf_error.hpp"
#include "pdf/qr_code.hpp"

namespace till::pdf::games {

namespace {

// In millimetres, like every length passed to TicketPage.
constexpr double margin = 5;
constexpr double rule_width_points = 0.2;
constexpr double text_size = 8;
constexpr double side_text_size = 7;
constexpr double total_size = 10;
// Each QR module becomes an 8 × 8 block of pixels.
constexpr std::size_t qr_pixels_per_module = 8;
// Seven numbers fit on a line; the rest go on a second one.
constexpr std::size_t numbers_on_first_line = 7;
constexpr std::string_view verify_path = "/verify_ticket/";
constexpr std::string_view scan_hint = "Escanee el QR con su télefono";
constexpr std::string_view verify_hint = "para verificar el ticket";

// Everything known about the page before drawing.
struct Geometry {
    double width = 0;      // W
    double qr_side = 0;    // Q
    double logo_width = 0; // L
    double logo_height = 0;
    bool logo_drawn = false;
    bool info_drawn = false;
    double height = 0; // P
};

// Worked example: 80 mm paper gives Q = floor(26.67) = 26 and L = 70. A 600 × 200 logo then gets a
// height of 23.33. Adding 26, 23.33 + 12, 8.5 for the hint box, 3.8, 4 + 7 for one bet of five
// numbers, 10 and 5 gives P = 99.63.
Geometry geometry_of(const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings, const EncodedImage* logo)
{
    Geometry g;
    g.width = settings.printer.width;
    // Rounded down to whole millimetres.
    g.qr_side = std::floor(g.width / 3);
    g.logo_width = g.width - 10;
    // Paper narrower than 10 mm would give the logo a negative width, a mirrored
    // picture and a page shorter than its content: the ticket goes without it there.
    // At exactly 10 mm the logo is drawn with no width and no height.
    g.logo_drawn = !settings.ticket.disable_logo && logo != nullptr && g.logo_width >= 0;
    if (g.logo_drawn) {
        // The logo keeps its aspect ratio at width L.
        g.logo_height = g.logo_width * static_cast<double>(logo->height) / static_cast<double>(logo->width);
    }
    g.info_drawn = settings.ticket.show_info && !settings.ticket.text_info.empty();

    // The side texts reach 12.5 mm below the QR's top, so the block is at least 16 mm tall even
    // for a narrow QR.
    double height = std::max(g.qr_side, 16.0);
    height += g.logo_drawn ? g.logo_height + 12 : 9;
    height += settings.ticket.disable_tips_qr ? 3.5 : 8.5;
    height += 3.8;
    for (const auto& bet : ticket.bets) {
        // Bets with more than seven numbers take a second line of numbers.
        height += bet.nums.size() >= 8 ? 8 : 4;
        height += 7;
    }
    height += 10;
    if (g.info_drawn) {
        height += 5;
    }
    height += 5;
    g.height = height;
    return g;
}

// {3, 17, 42} gives "3,17,42"; an empty list gives "".
std::string joined(std::span<const std::uint32_t> numbers)
{
    std::string text;
    for (const auto number : numbers) {
        text += (text.empty() ? "" : ",") + std::to_string(number);
    }
    return text;
}

// Draws on the page by distance down from the top edge, as the ticket is laid out.
class TicketPage {
public:
    // Keeps references only, so document and geometry must outlive the page.
    TicketPage(Document& document, const Geometry& geometry) : document_(document), g_(geometry) { }

    void text(std::string_view utf8, double size, double x, double from_top)
    {
        // With P = 99.63, a text 5 mm from the top sits at y = 94.63.
        document_.text(utf8, size, {x, g_.height - from_top});
    }
    void centred_text(std::string_view utf8, double from_top)
    {
        // centred_text_x gets the length in bytes, so a character such as é counts as two.
        text(utf8, text_size, centred_text_x(g_.width, utf8.size()), from_top);
    }
    void draw_rule(double from_top)
    {
        document_.line({margin, g_.height - from_top}, {g_.width - margin, g_.height - from_top}, rule_width_points);
    }
    void box(double top, double bottom)
    {
        // In PDF coordinates: top left, top right, bottom right, bottom left.
        const std::array<Point, 4> corners{{{margin, g_.height - top}, {g_.width - margin, g_.height - top},
            {g_.width - margin, g_.height - bottom}, {margin, g_.height - bottom}}};
        document_.closed_outline(corners, rule_width_points);
    }
    void image(std::shared_ptr<const EncodedImage> picture, double x, double top, double width, double height)
    {
        // The picture's lower edge lies `height` below its top, which gives the lower-left y that
        // Document expects.
        document_.image(std::move(picture), {x, g_.height - top - height}, width, height);
    }

private:
    Document& document_;
    const Geometry& g_;
};

// d moves down as each bet is drawn; on return it points at the line after the last bet's rule.
void draw_bet_lines(TicketPage& page, const std::vector<keno::Bet>& bets, double& d)
{
    for (const auto& bet : bets) {
        const std::span<const std::uint32_t> numbers(bet.nums);
        // Ten numbers give seven on the first line and three on the second.
        const std::size_t first_line = std::min(numbers.size(), numbers_on_first_line);
        page.text("Apuesta - " + joined(numbers.first(first_line)), text_size, margin, d);
        if (numbers.size() > numbers_on_first_line) {
            d += 4;
            page.text(joined(numbers.subspan(numbers_on_first_line)), text_size, margin, d);
        }
        // The amount shown is the stake times the highest multiplier for that count of numbers.
        // The "*" refers to the footnote drawn after the bets.
        const double multiplier = keno::keno_highest_multiplier(numbers.size());
        d += 4.8;
        page.text(format_money(bet.money) + " COP x" + format_multiplier(multiplier) + " = "
                + format_money(bet.money * multiplier) + " COP*",
            text_size, margin, d);
        d += 1.5;
        page.draw_rule(d);
        d += 4;
    }
}

std::vector<std::uint8_t> lay_out(
    const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings, const OnceDecodedLogo& logo_source)
{
    const double width = settings.printer.width;
    // Written so that not-a-number fails too.
    if (!(width * points_per_millimetre >= least_paper_width_points && width <= greatest_paper_width_mm)) {
        throw PdfError("the paper width must be from 3 points (about 1.06 mm) to 5080 mm");
    }
    // The logo may be null; geometry_of then leaves it out.
    const std::shared_ptr<const EncodedImage> logo = logo_source.get();
    const Geometry g = geometry_of(ticket, settings, logo.get());
    // Measured before the address is put together, so that an id of any length costs nothing.
    check_qr_text_length(deployment::verification_site.size() + verify_path.size() + ticket.id.size());
    // Held by shared_ptr because Document keeps its images that way.
    auto qr = std::make_shared<const EncodedImage>(encode_blocky_image(qr_code_image(
        std::string(deployment::verification_site) + std::string(verify_path) + ticket.id, qr_pixels_per_module)));

    Document document({"Keno 4min Ticket", g.width, g.height, "Layer 1", loaded_ticket_font()});
    TicketPage page(document, g);

    // d is the running distance from the top edge, in millimetres.
    double d = margin;
    if (g.logo_drawn) {
        page.image(logo, margin, margin, g.logo_width, g.logo_height);
        // The logo starts 5 mm down and is followed by a 5 mm gap.
        d = g.logo_height + 10;
    }
    page.centred_text("Apuestas (" + std::to_string(ticket.bets.size()) + ")", d);

    d += 4;
    page.image(std::move(qr), margin, d, g.qr_side, g.qr_side);
    // t keeps the QR's top so the side texts can be placed relative to it.
    const double t = d;
    const double beside_qr = margin + g.qr_side + 1;
    page.text(ticket.cupon, side_text_size, beside_qr, t + 2);
    page.text(format_ticket_date(ticket.created_at), side_text_size, beside_qr, t + 5.5);
    page.text("Keno 4min", side_text_size, beside_qr, t + 9);
    page.text("#" + std::to_string(ticket.round), side_text_size, beside_qr, t + 12.5);
    // Drawing continues 1 mm below the taller of the QR and the 16 mm side block.
    d = std::max(t + g.qr_side, t + 16) + 1;

    if (settings.ticket.disable_tips_qr) {
        d += 3.5;
    } else {
        // An 8 mm box round the two hint lines.
        page.box(d, d + 8);
        d += 2.5;
        page.centred_text(scan_hint, d);
        d += 3;
        page.centred_text(verify_hint, d);
        d += 3;
    }
    page.draw_rule(d);
    d += 3.8;

    draw_bet_lines(page, ticket.bets, d);

    // The footnote for the "*" on each bet's winnings line.
    page.text("*Las ganancias maximas posibles", text_size, margin, d);
    double total = 0;
    // The total is the sum of the stakes alone, without multipliers.
    for (const auto& bet : ticket.bets) {
        total += bet.money;
    }
    d += 5;
    page.text("MONTO: " + format_money(total) + " COP", total_size, margin, d);
    if (g.info_drawn) {
        d += 5;
        page.centred_text(settings.ticket.text_info, d);
    }
    // The file is dated with the moment it is written.
    return document.write(std::chrono::system_clock::now());
}

} // namespace

std::vector<std::uint8_t> build_keno4min_pdf(const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings)
{
    // Uses the built-in LOGO_IMAGE.
    return build_keno4min_pdf(ticket, settings, LOGO_IMAGE);
}

std::vector<std::uint8_t> build_keno4min_pdf(
    const keno::Keno4MinTicket& ticket, const keno::PdfSettings& settings, const OnceDecodedLogo& logo)
{
    // Gives the two failure kinds TicketPdfError's qr and pdf forms, keeping their messages. Any
    // other exception passes through unchanged.
    try {
        return lay_out(ticket, settings, logo);
    } catch (const QrError& error) {
        throw TicketPdfError::qr(error.what());
    } catch (const PdfError& error) {
        throw TicketPdfError::pdf(error.what());
    }
}

} // namespace till::pdf::games
