#pragma once

#include <mutex>

namespace till::printer {

// Poppler keeps process-wide state (its global parameters, its font engine) that two
// threads must not use at once, so every Poppler call of the process is made while
// holding this lock, from the first call of a print to closing its document. The first
// lock also initialises Poppler, once for the life of the process.
[[nodiscard]] std::unique_lock<std::mutex> lock_poppler();

} // namespace till::printer
