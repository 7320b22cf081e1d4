/*
 * Initialises libsodium on the first call only; if that failed, this call and every later call
 * throw.
 */
#include "sodium_init.hpp"

#include <stdexcept>

#include <sodium.h>

namespace till::backoffice_sim {

void ensure_sodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

} // namespace till::backoffice_sim
