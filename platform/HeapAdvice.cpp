#include "platform/HeapAdvice.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__linux__) && defined(__GLIBC__)

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t PageSize = 4096;
// Heap growth steps of this size leave room for whole 2 MiB pages behind what is in use.
constexpr int HeapStep = 32 << 20;

std::uintptr_t AdvisedEnd = 0;

}  // namespace

void AdviseHugePagesForHeapGrowth()
{
    void* brk = sbrk(0);
    if (brk == reinterpret_cast<void*>(-1)) return;
    std::uintptr_t end = reinterpret_cast<std::uintptr_t>(brk);
    if (AdvisedEnd == 0) {
        // First call: from now on the heap grows in large steps. What lies below is left as it is.
        mallopt(M_TOP_PAD, HeapStep);
        AdvisedEnd = end;
        return;
    }
    if (end <= AdvisedEnd) {
        AdvisedEnd = end;  // the heap shrank: growth from here on is new memory
        return;
    }
    std::uintptr_t from = AdvisedEnd & ~(PageSize - 1);
    std::uintptr_t to = (end + PageSize - 1) & ~(PageSize - 1);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    AdvisedEnd = end;
}

void AdviseHugePages(void* address, std::size_t bytes)
{
    // Only whole pages inside the block; the first one already holds the heap's own header.
    std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(address) + PageSize - 1) & ~(PageSize - 1);
    std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(address) + bytes) & ~(PageSize - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

#else

void AdviseHugePagesForHeapGrowth() {}
void AdviseHugePages(void*, std::size_t) {}

#endif
