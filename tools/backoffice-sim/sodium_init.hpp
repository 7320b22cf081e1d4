#pragma once

namespace till::backoffice_sim {

// Initialises libsodium once for the process; every wrapper of it calls this first.
void ensure_sodium();

} // namespace till::backoffice_sim
