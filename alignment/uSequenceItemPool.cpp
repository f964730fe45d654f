/*
 * Hands out numbered slots for row items: a freed slot first, then the next unused one, with a new
 * block added when none is left. Free and New share a last-in, first-out list threaded through the
 * freed slots. Clear ends the life of every code and reference handed out.
 */
#include "alignment/uSequenceItemPool.h"

#include <algorithm>
#include <new>

#include "platform/HeapAdvice.h"

std::uint32_t TSequenceItemPool::New(const TSequenceItem& item)
{
    std::uint32_t code;
    // Code 0 is a real slot, so FFreeCount, not FFreeHead, tells whether the list is empty.
    if (FFreeCount > 0) {
        code = FFreeHead;
        // The link must be read before the new item overwrites Number.
        FFreeHead = std::bit_cast<std::uint32_t>(At(code).Number);
        --FFreeCount;
    } else {
        if (FNext == FEnd) {
            std::uint32_t size;
            if (FBlocks.empty()) {
                size = std::max(FFirstHint, MinBlock);
            } else if (FBlocks.size() > 27) {
                throw std::bad_alloc();
            } else {
                // With three blocks present, the fourth gets 16 << 2 = 64 items.
                size = MinBlock << (FBlocks.size() - 1);
            }
            if (CodeLimit - FEnd < size) throw std::bad_alloc();
            FBlocks.push_back(std::make_unique<TSequenceItem[]>(size));
            if (FBlocks.size() == 1) FFirstSize = size;
            FEnd += size;
            AdviseHugePagesForHeapGrowth();
        }
        code = FNext++;
    }
    At(code) = item;
    return code;
}

void TSequenceItemPool::Free(std::uint32_t code)
{
    TSequenceItem& item = At(code);
    item = TSequenceItem{};
    item.Number = std::bit_cast<std::int32_t>(FFreeHead);
    FFreeHead = code;
    ++FFreeCount;
}

void TSequenceItemPool::Clear()
{
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FFirstHint = 0;
    FFirstSize = 0;
    FNext = 0;
    FEnd = 0;
    FFreeHead = 0;
    FFreeCount = 0;
}
