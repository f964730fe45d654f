#pragma once

// The representation of a row, shared by the .cpp files of the sequence unit.
//
// Each position is a 32-bit code: a gap, an item in Pool, or a text item. A text item is a
// character that AddText stored in TextLetters and that has not been asked for as an item
// yet; its letter is read from there and its number follows from its place in the text. The
// first Items call on it turns it into a real item in Pool, which then stays put like any
// other. Alignment rows are thus a code and a byte per position until someone needs items.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uSequenceItemPool.h"
#include "alignment/uSequences.h"

struct TSequence::TImpl {
    static constexpr std::uint32_t GapCode = 0xFFFFFFFFu;
    static constexpr std::uint32_t TextFlag = TSequenceItemPool::CodeLimit;
    // Text item indexes stay below GapCode - TextFlag, so no text code is the gap code.
    static constexpr std::uint32_t MaxTextLetters = GapCode - TextFlag;

    struct TTextStart {
        std::uint32_t FirstIndex;  // index in TextLetters of the text's first character
        std::int32_t Start;        // its number
    };

    // Position p holds Slots[p]. Only 0 to Count - 1 are meaningful; the array is Capacity
    // entries long.
    std::unique_ptr<std::uint32_t[]> Slots;
    std::int32_t Count = 0;
    std::int32_t NonGapCount = 0;
    std::int32_t Capacity = 0;
    TSequenceItemPool Pool;
    std::string TextLetters;             // every character AddText received, lowered
    std::vector<TTextStart> TextStarts;  // one per AddText call, ascending

    static bool IsPoolCode(std::uint32_t code) { return code < TextFlag; }

    char LetterOf(std::uint32_t code) const
    {
        if (code == GapCode) return '-';
        return IsPoolCode(code) ? Pool.At(code).Letter : TextLetters[code - TextFlag];
    }
    // The item at position index, made real if it is a text item; nullptr for a gap.
    TSequenceItem* ItemAt(std::int32_t index);
    // Frees what the position holds; true when it held an item.
    bool Release(std::uint32_t code);
    // Grows the slot array for newCount positions (Count is not changed). OneByOne gives the
    // capacity that appending the positions one at a time would give.
    void Grow(std::int64_t newCount, bool oneByOne);
};
