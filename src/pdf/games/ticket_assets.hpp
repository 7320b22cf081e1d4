#pragma once

#include <cstdint>
#include <span>

// Files built into the program for the tickets; nothing is read at run time.
namespace till::pdf::games {

// Roboto Condensed SemiBold 3.008, TrueType (SIL Open Font License 1.1).
std::span<const std::uint8_t> ticket_font();

// The operator's logo: PNG, 1444 × 323, 8-bit RGBA, interlaced.
std::span<const std::uint8_t> logo_png();

} // namespace till::pdf::games
