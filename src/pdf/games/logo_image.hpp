#pragma once

#include <memory>
#include <mutex>

#include "pdf/image.hpp"

namespace till::pdf::games {

// The operator's logo, decoded (and encoded for documents) on first use and kept for
// the life of the process; null when the built-in file cannot be decoded. Safe from
// any thread: the first caller decodes while concurrent callers wait, later ones
// read the same picture without taking a lock.
class OnceDecodedLogo {
  public:
    std::shared_ptr<const EncodedImage> get() const;

  private:
    mutable std::once_flag decoded_;
    mutable std::shared_ptr<const EncodedImage> logo_;
};

extern const OnceDecodedLogo LOGO_IMAGE;

} // namespace till::pdf::games
