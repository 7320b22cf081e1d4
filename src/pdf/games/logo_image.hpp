#pragma once

#include <memory>

#include "pdf/image.hpp"

namespace till::pdf::games {

// The operator's logo, decoded (and encoded for documents) on first use and kept for
// the life of the process; null when the built-in file cannot be decoded. Safe from
// any thread: the first caller decodes while concurrent callers wait, later ones
// read without locking.
std::shared_ptr<const EncodedImage> logo_image();

} // namespace till::pdf::games
