#include "pdf/games/loaded_ticket_font.hpp"

#include "pdf/games/ticket_assets.hpp"

namespace till::pdf::games {

std::shared_ptr<const TrueTypeFont> loaded_ticket_font()
{
    // A static whose initialiser throws is initialised again on the next call.
    static const auto font = std::make_shared<const TrueTypeFont>(ticket_font());
    return font;
}

} // namespace till::pdf::games
