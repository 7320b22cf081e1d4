#pragma once

#include <memory>

#include "pdf/font_subset.hpp"

namespace till::pdf::games {

// The built-in ticket font, read on first use and kept for the life of the process,
// so that a ticket pays only for cutting its own subset. Safe from any thread.
// Throws PdfError when the font cannot be read; a later call tries again.
std::shared_ptr<const TrueTypeFont> loaded_ticket_font();

} // namespace till::pdf::games
