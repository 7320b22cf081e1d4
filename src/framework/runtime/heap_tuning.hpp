#pragma once

namespace till::framework {

// Keeps the memory that large calls free (a 100 KB buffer crosses the bridge as a
// JSON tree of a few MB) in the process's heap for the next one, instead of giving
// it back to the system at once. Call once, at start.
void keep_freed_heap_memory();

} // namespace till::framework
