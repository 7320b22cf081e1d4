#pragma once

#include <functional>

namespace till::framework {

// Runs `work` on the main thread, from the event loop. Safe from any thread; every
// GTK and WebKit call of the framework goes through here when it starts elsewhere.
void dispatch_to_main(std::function<void()> work);

// True while the calling thread runs the main loop (inside one of its callbacks).
bool on_main_thread();

} // namespace till::framework
