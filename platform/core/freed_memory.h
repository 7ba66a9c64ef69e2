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

// glibc serves a block of 128 KiB or more (the rows of a list of thousands)
// with fresh pages from the system and gives them back when freed, so every
// refill of such a list paid a page fault per 4 KiB on the UI thread: about
// half of the safety archive's turn for one change at 2,000 people. Blocks
// up to 32 MiB now come from the heap and freed ones stay there for the next
// refill, up to 64 MiB free at its top. Call it first thing in main(); false
// where the C library has no such setting.
bool reuseLargeBlocks();

// Gives the free memory inside the heap back to the system (whole free pages
// anywhere in it, not only at its top): after a page with a company's data was
// let go, the process shrinks instead of keeping its largest size. False where
// the C library has no such call or had nothing to give back.
bool returnFreedMemory();

// Every thread takes its memory from the one heap. A thread's own heap is
// reserved 64 MiB at a time: under an address-space limit somewhat below what
// a command needs, glibc could not reserve it and gave that thread a fresh
// mapping for each block, an import of some 50,000 documents then taking
// minutes instead of seconds. Call it first thing in main(); false where the
// C library has no such setting.
bool oneHeapForAllThreads();

} // namespace orv::core
