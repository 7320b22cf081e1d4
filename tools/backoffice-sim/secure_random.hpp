#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace till::backoffice_sim {

// Numbers and texts from the operating system's cryptographic random source
// (libsodium). Safe from any thread.

// Uniform in [0, bound); bound must be above 0.
std::uint64_t random_below(std::uint64_t bound);

// `bytes` random bytes written as lower-case hexadecimal.
std::string random_hex(std::size_t bytes);

// `count` random decimal digits.
std::string random_digits(std::size_t count);

} // namespace till::backoffice_sim
