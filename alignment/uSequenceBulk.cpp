#include <algorithm>
#include <cstring>
#include <limits>

#include "alignment/uSequenceImpl.h"
#include "platform/Exception.h"
#include "platform/HeapAdvice.h"

std::int32_t TSequence::GapRuns(bool byLetter, std::vector<TGapRun>& runs) const
{
    const TImpl& d = *FImpl;
    // Gaps and letters alternate unpredictably, so the loop has no branch on them: the run
    // that would end at a position is always written and kept only when it does end there.
    // Runs are separated by letters, so there are at most Count / 2 + 1 of them.
    const std::size_t room = static_cast<std::size_t>(d.Count) / 2 + 1;
    if (runs.size() < room) runs.resize(room);
    TGapRun* out = runs.data();
    std::size_t n = 0;
    const std::uint32_t* slots = d.Slots.get();
    std::int32_t before = 0;
    std::int32_t gaps = 0;  // length of the run being read
    for (std::int32_t p = 0; p < d.Count; ++p) {
        const std::uint32_t code = slots[p];
        bool gap = code == TImpl::GapCode;
        // A text item's letter is never '-' (AddLetters makes a gap of it), so only items
        // in the pool need their letter read.
        if (byLetter && TImpl::IsPoolCode(code)) [[unlikely]]
            gap = d.Pool.At(code).Letter == '-';
        out[n] = {before, gaps};
        n += static_cast<std::size_t>(!gap & (gaps > 0));
        before += !gap;
        gaps = gap ? gaps + 1 : 0;
    }
    if (gaps > 0) out[n++] = {before, gaps};
    runs.resize(n);
    return before;
}

void TSequence::InsertGapRuns(const TGapRun* runs, std::size_t n)
{
    TImpl& d = *FImpl;
    constexpr std::int64_t maxCount = std::numeric_limits<std::int32_t>::max();
    const std::int32_t oldCount = d.Count;

    // The longest leading part of runs that InsertGaps would apply without failing and whose
    // insertion points do not go backwards; its capacity follows InsertGaps' growth rule.
    std::size_t bulk = 0;
    std::int64_t count = oldCount;
    std::int64_t capacity = d.Capacity;
    std::int32_t lastBefore = 0;
    for (; bulk < n; ++bulk) {
        const TGapRun& run = runs[bulk];
        if (run.Before < lastBefore || run.Before > oldCount || run.Gaps < 0) break;
        if (run.Gaps > 0) {
            std::int64_t newCount = count + run.Gaps;
            if (newCount > maxCount) break;
            if (capacity < newCount) capacity = std::min(2 * newCount, maxCount);
            count = newCount;
        }
        lastBefore = run.Before;
    }

    if (count > oldCount) {
        const std::int32_t finalCount = static_cast<std::int32_t>(count);
        if (capacity != d.Capacity) {
            // Slots past the count carry no meaning, so the new array is not cleared.
            std::unique_ptr<std::uint32_t[]> slots(new std::uint32_t[static_cast<std::size_t>(capacity)]);
            const std::uint32_t* from = d.Slots.get();
            std::uint32_t* to = slots.get();
            std::int32_t read = 0;
            for (std::size_t i = 0; i < bulk; ++i) {
                std::int32_t part = runs[i].Before - read;
                if (part > 0) to = std::copy(from + read, from + runs[i].Before, to);
                read = runs[i].Before;
                to = std::fill_n(to, runs[i].Gaps, TImpl::GapCode);
            }
            if (oldCount > read) std::copy(from + read, from + oldCount, to);
            d.Slots = std::move(slots);
            d.Capacity = static_cast<std::int32_t>(capacity);
            AdviseHugePagesForHeapGrowth();
        } else {
            // In place from the back, so nothing is overwritten before it has moved.
            std::uint32_t* slots = d.Slots.get();
            std::int32_t shift = finalCount - oldCount;
            std::int32_t end = oldCount;
            for (std::size_t i = bulk; i-- > 0;) {
                const std::int32_t before = runs[i].Before;
                if (end > before && shift > 0)
                    std::memmove(slots + before + shift, slots + before,
                                 sizeof(std::uint32_t) * (end - before));
                shift -= runs[i].Gaps;
                std::fill_n(slots + before + shift, runs[i].Gaps, TImpl::GapCode);
                end = before;
            }
        }
        d.Count = finalCount;
    }

    // What is left (a failing run, or one that goes backwards) takes the one-at-a-time path,
    // which raises where InsertGaps raises.
    std::int64_t shift = count - oldCount;
    for (std::size_t i = bulk; i < n; ++i) {
        InsertGaps(static_cast<std::int32_t>(runs[i].Before + shift), runs[i].Gaps);
        shift += runs[i].Gaps;
    }
}
