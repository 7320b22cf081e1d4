#pragma once

#include "app/packaged_data.hpp"
#include "framework/config/app_context.hpp"

namespace till::app {

// Builds the application context on a thread of its own with an 8 MiB stack and
// waits for it. Any failure is fatal: the report goes to standard error and the
// process ends with exit code 101.
framework::AppContext build_context_on_own_thread(const PackagedData& data);

} // namespace till::app
