#pragma once

#include <mutex>

namespace till::printer {

// Prints lay their pages onto the sheets one at a time, from opening the print file to
// the last byte of the job's document: a job started while another is being filled is
// listed in the queue at once and filled once the other is done.
[[nodiscard]] std::unique_lock<std::mutex> lock_pdf();

} // namespace till::printer
