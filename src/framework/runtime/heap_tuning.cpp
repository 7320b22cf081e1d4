#include "framework/runtime/heap_tuning.hpp"

#include <malloc.h>

namespace till::framework {

namespace glibc_heap {

// By default glibc maps every block above 128 KiB afresh and trims the heap's top
// above 128 KiB, so each large call faults its pages in again. On the virtual
// machines the till runs on, those faults and the TLB flushes of unmapping cost
// more than the JSON work itself: a tree of 100 000 numbers took 15 ms to free and
// 18 ms to write out, 2 ms and 3 ms with the memory kept; a ticket's print spent
// half its CPU time so. Blocks up to glibc's largest threshold come from the heap,
// and up to 64 MiB of freed top stays mapped. Drop this when glibc's defaults no
// longer fault on every large call.
constexpr int mmap_threshold = 32 * 1024 * 1024; // glibc's upper bound on 64-bit
constexpr int trim_threshold = 64 * 1024 * 1024;

} // namespace glibc_heap

void keep_freed_heap_memory()
{
    mallopt(M_MMAP_THRESHOLD, glibc_heap::mmap_threshold);
    mallopt(M_TRIM_THRESHOLD, glibc_heap::trim_threshold);
}

} // namespace till::framework
