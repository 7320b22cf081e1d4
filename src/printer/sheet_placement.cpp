#include "printer/sheet_placement.hpp"

#include <cmath>

namespace till::printer {

double fit_to_sheet(Sheet sheet, double page_width, double page_height)
{
    return std::fmin(sheet.width / page_width, sheet.height / page_height);
}

int quarter_turns(long long rotate)
{
    const int quarters = static_cast<int>(rotate / 90 % 4);
    return quarters < 0 ? quarters + 4 : quarters;
}

Placement place_on_sheet(PageBox box, int quarters, double scale, Sheet sheet)
{
    // Each turn takes a different corner of the box to the shown page's top left:
    // upper left, lower left, lower right, upper right.
    const double s = scale;
    const double top = sheet.height;
    switch (quarters) {
    case 1:
        return {0, -s, s, 0, -s * box.bottom, top + s * box.left};
    case 2:
        return {-s, 0, 0, -s, s * box.right, top + s * box.bottom};
    case 3:
        return {0, s, -s, 0, s * box.top, top - s * box.right};
    default:
        return {s, 0, 0, s, -s * box.left, top - s * box.top};
    }
}

} // namespace till::printer
