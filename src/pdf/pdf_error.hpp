#pragma once

#include <stdexcept>

namespace till::pdf {

// A document that cannot be made: a font the writer refuses, or a stream or the
// output that cannot be written. what() names what failed.
struct PdfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace till::pdf
