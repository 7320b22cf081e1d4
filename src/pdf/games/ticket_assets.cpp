#include "pdf/games/ticket_assets.hpp"

// The assembler copies the files in; the build adds the assets folder and the folder
// of the checked ticket font to its include path and rebuilds this file when one of
// them changes.
asm(R"(
    .pushsection .rodata
    .globl till_ticket_font_begin, till_ticket_font_end, till_logo_png_begin, till_logo_png_end
    .hidden till_ticket_font_begin, till_ticket_font_end, till_logo_png_begin, till_logo_png_end
    .balign 16
till_ticket_font_begin:
    .incbin "RobotoCondensed-SemiBold.ttf"
till_ticket_font_end:
    .balign 16
till_logo_png_begin:
    .incbin "logo.png"
till_logo_png_end:
    .popsection
)");

extern "C" {
extern const std::uint8_t till_ticket_font_begin[];
extern const std::uint8_t till_ticket_font_end[];
extern const std::uint8_t till_logo_png_begin[];
extern const std::uint8_t till_logo_png_end[];
}

namespace till::pdf::games {

std::span<const std::uint8_t> ticket_font() { return {till_ticket_font_begin, till_ticket_font_end}; }

std::span<const std::uint8_t> logo_png() { return {till_logo_png_begin, till_logo_png_end}; }

} // namespace till::pdf::games
