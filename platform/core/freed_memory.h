#pragma once

namespace orv::core {

// glibc keeps freed small blocks aside in "fast bins" and merges them all in
// one go at a later large request. After the UI thread drops a snapshot of
// thousands of documents, that merge held it for 10 to 30 ms inside whatever
// call came next (a point read, the first answer of a live query). Without
// fast bins each free merges its own block; the per-thread cache still serves
// small requests at once. Call it first thing in main(). False where the C
// library has no such setting (another libc, a sanitizer's allocator).
bool mergeFreedMemoryAtOnce();

} // namespace orv::core
