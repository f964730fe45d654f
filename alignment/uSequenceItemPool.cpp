#include "alignment/uSequenceItemPool.h"

#include <algorithm>
#include <bit>
#include <new>

std::uint32_t TSequenceItemPool::New(const TSequenceItem& Item)
{
    std::uint32_t code;
    if (FFreeCount > 0) {
        code = FFreeHead;
        FFreeHead = std::bit_cast<std::uint32_t>(At(code).Number);
        --FFreeCount;
    } else {
        if (FLastUsed == FLastSize) Reserve(1);
        code = (static_cast<std::uint32_t>(FBlocks.size() - 1) << BlockShift) | FLastUsed;
        ++FLastUsed;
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

void TSequenceItemPool::Reserve(std::uint32_t N)
{
    std::uint64_t available = static_cast<std::uint64_t>(FFreeCount) + (FLastSize - FLastUsed);
    if (available >= N) return;
    // Whatever is left of the last block goes on the free list first, so nothing is lost.
    while (FLastUsed < FLastSize) {
        std::uint32_t code = (static_cast<std::uint32_t>(FBlocks.size() - 1) << BlockShift) | FLastUsed;
        ++FLastUsed;
        Free(code);
    }
    // A new block holds the rest of the request, and at least as much as all blocks so far,
    // so appending one item at a time costs amortised constant time.
    std::uint64_t want = std::max<std::uint64_t>({N - available, FTotal, MinBlockSize});
    while (want > 0) {
        std::uint32_t last = static_cast<std::uint32_t>(FBlocks.size());
        if (last >= MaxBlocks) throw std::bad_alloc();
        // The last block stops one short of the top so that no item gets the gap code.
        std::uint64_t limit = last == MaxBlocks - 1 ? PlaceMask : PlaceMask + 1ull;
        std::uint32_t size = static_cast<std::uint32_t>(std::min(want, limit));
        if (size < want) {
            // Larger than one block: fill whole blocks and put them on the free list.
            AddBlock(size);
            while (FLastUsed < FLastSize) {
                std::uint32_t code = (last << BlockShift) | FLastUsed;
                ++FLastUsed;
                Free(code);
            }
        } else {
            AddBlock(size);
        }
        want -= size;
    }
}

void TSequenceItemPool::AddBlock(std::uint32_t Size)
{
    FBlocks.push_back(std::make_unique<TSequenceItem[]>(Size));
    FLastSize = Size;
    FLastUsed = 0;
    FTotal += Size;
}

void TSequenceItemPool::Clear()
{
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FLastSize = 0;
    FLastUsed = 0;
    FTotal = 0;
    FFreeHead = GapCode;
    FFreeCount = 0;
}
