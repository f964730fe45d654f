#pragma once

// Item storage of one row. A row of tens of thousands of rows times thousands of columns
// cannot afford one heap block per item, so items live in a few large blocks owned by the
// row and are named by 32-bit codes: 5 bits of block number, 27 bits of place in the block.
// Blocks never move, so a reference to an item stays valid until the item is freed.
// Freed items go on a free list and are reused by the next allocation.

#include "alignment/uSequences.h"

#include <cstdint>
#include <memory>
#include <vector>

class TSequenceItemPool {
public:
    // The code that marks a gap; no item ever receives it.
    static constexpr std::uint32_t GapCode = 0xFFFFFFFFu;

    TSequenceItem& At(std::uint32_t Code) const
    {
        return FBlocks[Code >> BlockShift][Code & PlaceMask];
    }

    // Stores a copy of Item and returns its code.
    std::uint32_t New(const TSequenceItem& Item);
    // Returns the item to the free list.
    void Free(std::uint32_t Code);
    // Makes sure the next N calls of New allocate no further block, so the items of one
    // text come from one block of just the right size.
    void Reserve(std::uint32_t N);
    // Releases every block.
    void Clear();

private:
    static constexpr unsigned BlockShift = 27;
    static constexpr std::uint32_t PlaceMask = (1u << BlockShift) - 1;
    static constexpr std::uint32_t MaxBlocks = 32;
    static constexpr std::uint32_t MinBlockSize = 16;

    void AddBlock(std::uint32_t Size);

    std::vector<std::unique_ptr<TSequenceItem[]>> FBlocks;
    std::uint32_t FLastSize = 0;   // size of the last block
    std::uint32_t FLastUsed = 0;   // places of the last block handed out so far
    std::uint64_t FTotal = 0;      // places in all blocks
    std::uint32_t FFreeHead = GapCode;  // first free item; each links the next through Number
    std::uint32_t FFreeCount = 0;
};
