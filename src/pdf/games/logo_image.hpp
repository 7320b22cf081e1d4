#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "pdf/image.hpp"

namespace till::pdf::games {

// A logo decoded (and encoded for documents) on first use and kept for the life of
// the process; null when its file cannot be decoded. Safe from any thread: the
// first caller decodes while concurrent callers wait, later ones read the same
// picture without taking a lock.
class OnceDecodedLogo {
public:
    // `png` must outlive the logo.
    explicit OnceDecodedLogo(std::span<const std::uint8_t> png) : png_(png) { }

    std::shared_ptr<const EncodedImage> get() const;

private:
    std::span<const std::uint8_t> png_;
    mutable std::once_flag decoded_;
    mutable std::shared_ptr<const EncodedImage> logo_;
};

// The operator's logo built into the program.
extern const OnceDecodedLogo LOGO_IMAGE;

} // namespace till::pdf::games
