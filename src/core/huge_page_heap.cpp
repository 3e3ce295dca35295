#include "core/huge_page_heap.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#endif

namespace tarvexa {

bool reserveHugePageHeap()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (const char *tunables = std::getenv("GLIBC_TUNABLES"); tunables && std::strstr(tunables, "glibc.malloc"))
        return false;
    constexpr int kReserve = 128 << 20;
    constexpr int kMmapThreshold = 32 << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    // Setting any of these stops glibc sliding its thresholds, so they are fixed where its
    // sliding would take them: buffers up to 32 MiB (a large column's reply) are carved from
    // the heap instead of freshly mapped, and faulted in, on every use. The trim threshold lies
    // above the reserve, or the first free would hand the reserve straight back.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, 2 * kReserve);
    mallopt(M_TOP_PAD, kReserve);
    // Larger than any free block an early process holds, so it is cut from the heap's top,
    // which grows by it and the pad; freed, it joins the top again. (Volatile: a compiler may
    // drop an allocation that is only freed.)
    void *volatile grown = std::malloc(kMmapThreshold - (1 << 20));
    std::free(grown);
    mallopt(M_TOP_PAD, 128 << 10); // glibc's default
    // The free top is now the reserve; it ends where the heap does.
    const std::size_t top = mallinfo2().keepcost;
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (top < std::size_t(kReserve) || end == std::uintptr_t(-1))
        return false;
    const std::uintptr_t begin = (end - top + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t alignedEnd = end & ~(kHugePage - 1);
    if (::madvise(reinterpret_cast<void *>(begin), alignedEnd - begin, MADV_HUGEPAGE) != 0)
        return false;
    // The program's own threads (network, reading replies, compiling views) share the reserve
    // instead of each starting an arena of its own in small pages; they seldom allocate at the
    // same time as this one. At 20,000 mails the largest column is read some 45 ms sooner.
    mallopt(M_ARENA_MAX, 1);
    return true;
#else
    return false;
#endif
}

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void allowThreadArenas()
{
#if defined(__GLIBC__)
    // glibc's own limit on 64-bit systems.
    mallopt(M_ARENA_MAX, 8 * int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))));
#endif
}

} // namespace tarvexa
