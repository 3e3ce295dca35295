#pragma once

namespace tarvexa {

// Lets the start-up's memory come in huge pages. Every page the program touches for the first
// time costs a fault, and a start touches some ten thousand of them; on a virtual machine each
// costs tens of microseconds, together a good part of the time to the first painted columns.
//
// With glibc this grows the heap once by a reserve (address space only: nothing is resident
// before it is touched), asks the kernel for transparent huge pages there, fixes malloc's
// thresholds so that the reserve stays and buffers of a few megabytes come from it, and has
// the threads started from then on allocate there too (one arena) until allowThreadArenas().
// What the system allows decides the rest: with huge pages off nothing changes that shows.
// Someone who tunes glibc's allocator (GLIBC_TUNABLES) keeps their choice untouched.
//
// Call early in main(), on the main thread, before the program allocates much. Returns whether
// the reserve was made: not under another allocator (a sanitizer's), nor where the heap is not
// grown with brk.
bool reserveHugePageHeap();

// Hands the heap's free pages back to the system. The start's large answers (a column of
// tens of thousands of rows arrives as tens of megabytes) are parsed and freed, but their
// pages stay resident in the heap until then; call once the start's reads are in.
void releaseFreeHeap();

// Threads started after this get arenas of their own again, as glibc gives them by default.
// For a component that brings many busy threads of its own (the web engine).
void allowThreadArenas();

} // namespace tarvexa
