#pragma once

#include <mutex>

namespace till::printer::cups {

// Poppler keeps process-wide state (its global parameters, its font engine) that two
// threads must not use at once, so every Poppler call of the process is made while
// holding this lock, from the first call of a print to closing its document.
// Poppler needs no initialisation of its own: it sets its global state up with each
// first open document. (Keeping one document open to make that happen once was tried
// and dropped: prints then grew slower with every print of the process.)
[[nodiscard]] std::unique_lock<std::mutex> lock_poppler();

} // namespace till::printer::cups
