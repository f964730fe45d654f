#include "alignment/uSequenceItemPool.h"

#include "platform/HeapAdvice.h"

#include <new>

std::uint32_t TSequenceItemPool::New(const TSequenceItem& Item)
{
    std::uint32_t code;
    if (FFreeCount > 0) {
        code = FFreeHead;
        FFreeHead = std::bit_cast<std::uint32_t>(At(code).Number);
        --FFreeCount;
    } else {
        if (FNext == FEnd) {
            std::uint32_t size = MinBlock << FBlocks.size();
            if (CodeLimit - FEnd < size) throw std::bad_alloc();
            FBlocks.push_back(std::make_unique<TSequenceItem[]>(size));
            FEnd += size;
            AdviseHugePagesForHeapGrowth();
        }
        code = FNext++;
    }
    At(code) = Item;
    return code;
}

void TSequenceItemPool::Free(std::uint32_t Code)
{
    TSequenceItem& item = At(Code);
    item = TSequenceItem{};
    item.Number = std::bit_cast<std::int32_t>(FFreeHead);
    FFreeHead = Code;
    ++FFreeCount;
}

void TSequenceItemPool::Clear()
{
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FNext = 0;
    FEnd = 0;
    FFreeHead = 0;
    FFreeCount = 0;
}
