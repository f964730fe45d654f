#include "alignment/uGapProfile.h"

#include <algorithm>
#include <utility>

#include "alignment/uSequences.h"
#include "platform/HeapAdvice.h"

void AppendGapEntry(iTGapInfo& info)
{
    ++info.Count;
    if (static_cast<std::int32_t>(info.Entries.size()) < info.Count)
        info.Entries.resize(2 * static_cast<std::size_t>(info.Count));
    info.Entries[info.Count - 1].Gaps = 0;
}

namespace {

void SortRange(std::vector<iTGapEntry>& e, std::int32_t lo, std::int32_t hi)
{
    if (lo >= hi) return;
    const std::int32_t pivot = e[(lo + hi) / 2].Key;
    std::int32_t i = lo;
    std::int32_t j = hi;
    do {
        while (e[i].Key < pivot) ++i;
        while (e[j].Key > pivot) --j;
        if (i <= j) {
            std::swap(e[i], e[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    SortRange(e, lo, j);
    SortRange(e, i, hi);
}

}  // namespace

void SortGapInfo(iTGapInfo& info)
{
    // Lists mostly come in ascending order already, or with a few keys appended behind an
    // ascending part. With distinct keys every sort gives the same order, so those cases
    // are finished without the quicksort; on strictly ascending keys it exchanges nothing.
    std::int32_t sorted = 1;
    while (sorted < info.Count && info.Entries[sorted - 1].Key < info.Entries[sorted].Key) ++sorted;
    if (sorted >= info.Count) return;
    constexpr std::int32_t shortTail = 8;
    if (info.Count - sorted <= shortTail) {
        const auto first = info.Entries.begin();
        const auto byKey = [](const iTGapEntry& x, const iTGapEntry& y) { return x.Key < y.Key; };
        bool distinct = true;
        for (std::int32_t i = sorted; i < info.Count && distinct; ++i) {
            distinct = !std::binary_search(first, first + sorted, info.Entries[i], byKey);
            for (std::int32_t j = sorted; j < i && distinct; ++j)
                distinct = info.Entries[j].Key != info.Entries[i].Key;
        }
        if (distinct) {
            for (std::int32_t i = sorted; i < info.Count; ++i) {
                const iTGapEntry entry = info.Entries[i];
                const auto at = std::upper_bound(first, first + i, entry, byKey);
                std::move_backward(at, first + i, first + i + 1);
                *at = entry;
            }
            return;
        }
    }
    SortRange(info.Entries, 0, info.Count - 1);
}

void CopyGapInfo(const iTGapInfo& source, iTGapInfo& dest)
{
    // The vector's size is the list's capacity; its heap block is kept for reuse.
    dest.Entries.assign(source.Entries.begin(), source.Entries.begin() + source.Count);
    dest.Count = source.Count;
}

std::int32_t ColumnOfKey(const iTGapInfo& info, std::int32_t key)
{
    std::int32_t column = key;
    for (std::int32_t i = 0; i < info.Count; ++i)
        if (info.Entries[i].Key < key) column += info.Entries[i].Gaps;
    return column;
}

std::int32_t KeyOfColumn(const iTGapInfo& info, std::int32_t column)
{
    std::int32_t p = 0;  // letter index of the next letter
    std::int32_t q = 0;  // the column that letter has if no gap comes first
    for (std::int32_t i = 0; i < info.Count; ++i) {
        const std::int32_t k = info.Entries[i].Key;
        const std::int32_t g = info.Entries[i].Gaps;
        const std::int32_t s = q + (k - p);  // column of the run's first gap
        if (column <= s) return p + (column - q);
        if (column <= s + g) return k;
        p = k + 1;
        q = s + g + 1;
    }
    return column;
}

std::int32_t iTGapProfile::IndexOfGapKey(const iTGapInfo& info, std::int32_t key)
{
    if (GapSearchHint >= info.Count) GapSearchHint = 0;
    for (std::int32_t tried = 0; tried < info.Count; ++tried) {
        if (info.Entries[GapSearchHint].Key == key) return GapSearchHint;
        GapSearchHint = (GapSearchHint + 1) % info.Count;
    }
    return -1;
}

std::int32_t iTGapProfile::GapEntryFor(iTGapInfo& info, std::int32_t key)
{
    std::int32_t index = IndexOfGapKey(info, key);
    if (index < 0) {
        AppendGapEntry(info);
        index = info.Count - 1;
        info.Entries[index].Key = key;
    }
    return index;
}

std::int32_t iTGapProfile::GapsAt(const iTGapInfo& info, std::int32_t key)
{
    const std::int32_t index = IndexOfGapKey(info, key);
    return index < 0 ? 0 : info.Entries[index].Gaps;
}

std::int32_t iTGapProfile::AddGaps(iTGapInfo& info, std::int32_t key, std::int32_t n)
{
    const std::int32_t index = GapEntryFor(info, key);
    info.Entries[index].Gaps += n;
    return index;
}

void iTGapProfile::GapInfoOf(const TSequence& sequence, iTGapInfo& info)
{
    CountedGapInfoOf(sequence, info);
}

std::int32_t iTGapProfile::CountedGapInfoOf(const TSequence& sequence, iTGapInfo& info)
{
    // The runs come in ascending key order, each key once, so they are appended without a
    // lookup; the two closing AddGaps then find or add their keys as usual.
    const std::int32_t letters = sequence.GapRuns(true, FRuns);
    const auto runs = static_cast<std::int32_t>(FRuns.size());
    // The capacity that appending the entries one at a time would give.
    std::size_t capacity = info.Entries.size();
    while (capacity < static_cast<std::size_t>(runs)) capacity = 2 * (capacity + 1);
    if (capacity != info.Entries.size()) info.Entries.resize(capacity);
    info.Count = runs;
    for (std::int32_t i = 0; i < runs; ++i) {
        info.Entries[i].Key = FRuns[i].Before;
        info.Entries[i].Gaps = FRuns[i].Gaps;
    }
    // AddGaps(info, 0, 0) and AddGaps(info, NonGapCount, 0). The runs' keys ascend and stay
    // at or below the letter count, which is at most NonGapCount, so only the first and the
    // last run can hold these keys.
    const std::int32_t ends[2] = {0, sequence.NonGapCount()};
    for (const std::int32_t key : ends) {
        bool present = runs > 0 && (info.Entries[0].Key == key || info.Entries[runs - 1].Key == key);
        for (std::int32_t i = runs; i < info.Count && !present; ++i)
            present = info.Entries[i].Key == key;  // added just before
        if (!present) {
            AppendGapEntry(info);
            info.Entries[info.Count - 1].Key = key;
        }
    }
    return letters;
}

void iTGapProfile::ResetAlignInfos(std::int32_t n)
{
    if (static_cast<std::int32_t>(AlignInfos.size()) < n) AlignInfos.resize(static_cast<std::size_t>(n));
    for (std::int32_t p = 0; p < n; ++p) {
        AlignInfos[p][0].Count = 0;
        AlignInfos[p][1].Count = 0;
    }
    AnchorGaps.Count = 0;
    AlignInfoCount = 0;
}

void iTGapProfile::SortAlignInfos(bool both)
{
    for (std::int32_t p = 0; p < AlignInfoCount; ++p) SortGapInfo(AlignInfos[p][1]);
    if (both) {
        for (std::int32_t p = 0; p < AlignInfoCount; ++p) SortGapInfo(AlignInfos[p][0]);
        SortGapInfo(AnchorGaps);
    }
}

void iTGapProfile::BuildAlignInfos(const TAlignment& alignment, std::int32_t row)
{
    const std::int32_t anchorLetters = CountedGapInfoOf(alignment.Rows(row), AnchorGaps);
    RowLetters.resize(static_cast<std::size_t>(alignment.Count()));
    RowLetters[row] = anchorLetters;
    std::int32_t a = 0;
    for (std::int32_t i = 0; i < alignment.Count(); ++i) {
        if (i == row) continue;
        RowLetters[i] = CountedGapInfoOf(alignment.Rows(i), AlignInfos[a][1]);
        CopyGapInfo(AnchorGaps, AlignInfos[a][0]);
        // The table's lists are many small blocks; the first use faults in a lot of memory.
        AdviseHugePagesForHeapGrowth();
        ++a;
    }
    AlignInfoCount = alignment.Count() - 1;
}
