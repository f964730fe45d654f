#pragma once

// The representation of a row, shared by the .cpp files of the sequence unit.

#include "alignment/uSequenceItemPool.h"
#include "alignment/uSequences.h"

#include <cstdint>
#include <memory>

struct TSequence::TImpl {
    // Position p holds the code of its item in Pool, or GapCode. Only 0 to Count - 1 are
    // meaningful; the array is Capacity entries long.
    std::unique_ptr<std::uint32_t[]> Slots;
    std::int32_t Count = 0;
    std::int32_t NonGapCount = 0;
    std::int32_t Capacity = 0;
    TSequenceItemPool Pool;

    // Grows the slot array for NewCount positions (Count is not changed). OneByOne gives the
    // capacity that appending the positions one at a time would give.
    void Grow(std::int64_t NewCount, bool OneByOne);
};
