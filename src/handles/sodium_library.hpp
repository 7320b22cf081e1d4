#pragma once

#include <sodium.h>

namespace till::handles {

// libsodium's process-wide set-up, done before the first use of its random bytes,
// ciphers or signatures, for every part of the host that uses them. False when it
// failed; the next call tries again. Safe from any thread: libsodium does the work
// once and lets every later call return at once.
inline bool ensure_sodium_initialised() { return sodium_init() >= 0; }

} // namespace till::handles
