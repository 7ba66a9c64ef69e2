/*
 * Adjusts glibc's allocator for the whole process. Each function returns true only when glibc
 * reports success, and false where another C library is used.
 */
#include "platform/core/freed_memory.h"

#include <cstdlib> // defines __GLIBC__ under glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv::core {

bool mergeFreedMemoryAtOnce() {
#if defined(__GLIBC__)
    return mallopt(M_MXFAST, 0) == 1;
#else
    return false;
#endif
}

bool reuseLargeBlocks() {
#if defined(__GLIBC__)
    // Setting these also ends glibc's own adjustment of the mmap threshold.
    return mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 &&
           mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024) == 1;
#else
    return false;
#endif
}

bool oneHeapForAllThreads() {
#if defined(__GLIBC__)
    return mallopt(M_ARENA_MAX, 1) == 1;
#else
    return false;
#endif
}

bool returnFreedMemory() {
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

} // namespace orv::core
