#pragma once

#include "printer/spooler.hpp"

namespace till::printer {

// A rectangle of a PDF page, in points, lower left to upper right.
struct PageBox {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};

// A PDF transformation matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct Placement {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;
};

// The factor that fits a page of the given size (in points) to the sheet: the smaller
// of the width and the height quotients, a quotient that is not a number passed over.
double fit_to_sheet(Sheet sheet, double page_width, double page_height);

// The quarter turns a page's /Rotate value stands for, clockwise: 0 to 3. A value that
// is no multiple of 90 counts the whole quarters in it.
int quarter_turns(long long rotate);

// The matrix that draws the part of a page inside `box`, turned clockwise by `quarters`
// as a viewer shows it, enlarged or reduced by `scale`, with the shown page's top left
// corner on the sheet's.
Placement place_on_sheet(PageBox box, int quarters, double scale, Sheet sheet);

} // namespace till::printer
