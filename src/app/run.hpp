#pragma once

namespace till::app {

// Assembles, builds and runs the till; the process ends inside, with the exit code
// of the request that ended the event loop, or 101 after a fatal error.
[[noreturn]] void run();

} // namespace till::app
