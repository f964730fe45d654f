#pragma once

// Item storage of one row. Rows of tens of thousands of rows times thousands of columns
// cannot afford one heap block per item, so items live in blocks owned by the row and are
// named by 31-bit codes. The first block has the size the row expects to need (Reserve), or
// 16; block b after it holds 16 * 2^(b-1) items, so a row that receives its items one at a
// time allocates only a few blocks and code to address is a little arithmetic. Blocks
// never move, so a reference to an item stays valid until the item is freed. Freed items go
// on a free list and are reused by the next allocation.

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "alignment/uSequences.h"

class TSequenceItemPool {
public:
    // Codes are below this value; the codes from it on are free for the row's own use.
    static constexpr std::uint32_t CodeLimit = 0x80000000u;

    TSequenceItem& At(std::uint32_t code) const
    {
        if (code < FFirstSize) return FBlocks[0][code];
        std::uint32_t rest = code - FFirstSize;
        std::uint32_t block = static_cast<std::uint32_t>(std::bit_width((rest >> MinShift) + 1)) - 1;
        return FBlocks[block + 1][rest - ((1u << block) - 1) * MinBlock];
    }

    // Before the first item: sizes the first block for n items.
    void Reserve(std::uint32_t n)
    {
        if (FBlocks.empty()) FFirstHint = n;
    }

    // Stores a copy of item and returns its code.
    std::uint32_t New(const TSequenceItem& item);
    // Returns the item to the free list.
    void Free(std::uint32_t code);
    // Releases every block.
    void Clear();
    // Whether no item was ever stored (since the last Clear).
    bool NeverUsed() const { return FNext == 0; }

private:
    static constexpr unsigned MinShift = 4;
    static constexpr std::uint32_t MinBlock = 1u << MinShift;

    std::vector<std::unique_ptr<TSequenceItem[]>> FBlocks;
    std::uint32_t FFirstHint = 0;  // wanted size of the first block
    std::uint32_t FFirstSize = 0;  // size of the first block once it exists
    std::uint32_t FNext = 0;       // code of the next never-used item
    std::uint32_t FEnd = 0;        // codes below this lie in allocated blocks
    std::uint32_t FFreeHead = 0;   // first free item; each links the next through Number
    std::uint32_t FFreeCount = 0;
};
