#include "alignment/uGapProfile.h"

#include <algorithm>
#include <utility>

#include "alignment/uSequences.h"
#include "platform/HeapAdvice.h"

void AppendGapEntry(iTGapInfo& Info)
{
    ++Info.Count;
    if (static_cast<std::int32_t>(Info.Entries.size()) < Info.Count)
        Info.Entries.resize(2 * static_cast<std::size_t>(Info.Count));
    Info.Entries[Info.Count - 1].Gaps = 0;
}

namespace {

void SortRange(std::vector<iTGapEntry>& E, std::int32_t Lo, std::int32_t Hi)
{
    if (Lo >= Hi) return;
    const std::int32_t Pivot = E[(Lo + Hi) / 2].Key;
    std::int32_t I = Lo;
    std::int32_t J = Hi;
    do {
        while (E[I].Key < Pivot) ++I;
        while (E[J].Key > Pivot) --J;
        if (I <= J) {
            std::swap(E[I], E[J]);
            ++I;
            --J;
        }
    } while (I <= J);
    SortRange(E, Lo, J);
    SortRange(E, I, Hi);
}

}  // namespace

void SortGapInfo(iTGapInfo& Info)
{
    // Lists mostly come in ascending order already, or with a few keys appended behind an
    // ascending part. With distinct keys every sort gives the same order, so those cases
    // are finished without the quicksort; on strictly ascending keys it exchanges nothing.
    std::int32_t Sorted = 1;
    while (Sorted < Info.Count && Info.Entries[Sorted - 1].Key < Info.Entries[Sorted].Key) ++Sorted;
    if (Sorted >= Info.Count) return;
    constexpr std::int32_t ShortTail = 8;
    if (Info.Count - Sorted <= ShortTail) {
        const auto First = Info.Entries.begin();
        const auto ByKey = [](const iTGapEntry& X, const iTGapEntry& Y) { return X.Key < Y.Key; };
        bool Distinct = true;
        for (std::int32_t I = Sorted; I < Info.Count && Distinct; ++I) {
            Distinct = !std::binary_search(First, First + Sorted, Info.Entries[I], ByKey);
            for (std::int32_t J = Sorted; J < I && Distinct; ++J)
                Distinct = Info.Entries[J].Key != Info.Entries[I].Key;
        }
        if (Distinct) {
            for (std::int32_t I = Sorted; I < Info.Count; ++I) {
                const iTGapEntry Entry = Info.Entries[I];
                const auto At = std::upper_bound(First, First + I, Entry, ByKey);
                std::move_backward(At, First + I, First + I + 1);
                *At = Entry;
            }
            return;
        }
    }
    SortRange(Info.Entries, 0, Info.Count - 1);
}

void CopyGapInfo(const iTGapInfo& Source, iTGapInfo& Dest)
{
    // The vector's size is the list's capacity; its heap block is kept for reuse.
    Dest.Entries.assign(Source.Entries.begin(), Source.Entries.begin() + Source.Count);
    Dest.Count = Source.Count;
}

std::int32_t ColumnOfKey(const iTGapInfo& Info, std::int32_t Key)
{
    std::int32_t Column = Key;
    for (std::int32_t I = 0; I < Info.Count; ++I)
        if (Info.Entries[I].Key < Key) Column += Info.Entries[I].Gaps;
    return Column;
}

std::int32_t KeyOfColumn(const iTGapInfo& Info, std::int32_t Column)
{
    std::int32_t P = 0;  // letter index of the next letter
    std::int32_t Q = 0;  // the column that letter has if no gap comes first
    for (std::int32_t I = 0; I < Info.Count; ++I) {
        const std::int32_t K = Info.Entries[I].Key;
        const std::int32_t G = Info.Entries[I].Gaps;
        const std::int32_t S = Q + (K - P);  // column of the run's first gap
        if (Column <= S) return P + (Column - Q);
        if (Column <= S + G) return K;
        P = K + 1;
        Q = S + G + 1;
    }
    return Column;
}

std::int32_t iTGapProfile::IndexOfGapKey(const iTGapInfo& Info, std::int32_t Key)
{
    if (GapSearchHint >= Info.Count) GapSearchHint = 0;
    for (std::int32_t Tried = 0; Tried < Info.Count; ++Tried) {
        if (Info.Entries[GapSearchHint].Key == Key) return GapSearchHint;
        GapSearchHint = (GapSearchHint + 1) % Info.Count;
    }
    return -1;
}

std::int32_t iTGapProfile::GapEntryFor(iTGapInfo& Info, std::int32_t Key)
{
    std::int32_t Index = IndexOfGapKey(Info, Key);
    if (Index < 0) {
        AppendGapEntry(Info);
        Index = Info.Count - 1;
        Info.Entries[Index].Key = Key;
    }
    return Index;
}

std::int32_t iTGapProfile::GapsAt(const iTGapInfo& Info, std::int32_t Key)
{
    const std::int32_t Index = IndexOfGapKey(Info, Key);
    return Index < 0 ? 0 : Info.Entries[Index].Gaps;
}

std::int32_t iTGapProfile::AddGaps(iTGapInfo& Info, std::int32_t Key, std::int32_t N)
{
    const std::int32_t Index = GapEntryFor(Info, Key);
    Info.Entries[Index].Gaps += N;
    return Index;
}

void iTGapProfile::GapInfoOf(const TSequence& Sequence, iTGapInfo& Info)
{
    CountedGapInfoOf(Sequence, Info);
}

std::int32_t iTGapProfile::CountedGapInfoOf(const TSequence& Sequence, iTGapInfo& Info)
{
    // The runs come in ascending key order, each key once, so they are appended without a
    // lookup; the two closing AddGaps then find or add their keys as usual.
    const std::int32_t Letters = Sequence.GapRuns(true, FRuns);
    const auto Runs = static_cast<std::int32_t>(FRuns.size());
    // The capacity that appending the entries one at a time would give.
    std::size_t Capacity = Info.Entries.size();
    while (Capacity < static_cast<std::size_t>(Runs)) Capacity = 2 * (Capacity + 1);
    if (Capacity != Info.Entries.size()) Info.Entries.resize(Capacity);
    Info.Count = Runs;
    for (std::int32_t I = 0; I < Runs; ++I) {
        Info.Entries[I].Key = FRuns[I].Before;
        Info.Entries[I].Gaps = FRuns[I].Gaps;
    }
    // AddGaps(Info, 0, 0) and AddGaps(Info, NonGapCount, 0). The runs' keys ascend and stay
    // at or below the letter count, which is at most NonGapCount, so only the first and the
    // last run can hold these keys.
    const std::int32_t Ends[2] = {0, Sequence.NonGapCount()};
    for (const std::int32_t Key : Ends) {
        bool Present = Runs > 0 && (Info.Entries[0].Key == Key || Info.Entries[Runs - 1].Key == Key);
        for (std::int32_t I = Runs; I < Info.Count && !Present; ++I)
            Present = Info.Entries[I].Key == Key;  // added just before
        if (!Present) {
            AppendGapEntry(Info);
            Info.Entries[Info.Count - 1].Key = Key;
        }
    }
    return Letters;
}

void iTGapProfile::ResetAlignInfos(std::int32_t N)
{
    if (static_cast<std::int32_t>(AlignInfos.size()) < N) AlignInfos.resize(static_cast<std::size_t>(N));
    for (std::int32_t P = 0; P < N; ++P) {
        AlignInfos[P][0].Count = 0;
        AlignInfos[P][1].Count = 0;
    }
    AnchorGaps.Count = 0;
    AlignInfoCount = 0;
}

void iTGapProfile::SortAlignInfos(bool Both)
{
    for (std::int32_t P = 0; P < AlignInfoCount; ++P) SortGapInfo(AlignInfos[P][1]);
    if (Both) {
        for (std::int32_t P = 0; P < AlignInfoCount; ++P) SortGapInfo(AlignInfos[P][0]);
        SortGapInfo(AnchorGaps);
    }
}

void iTGapProfile::BuildAlignInfos(const TAlignment& Alignment, std::int32_t Row)
{
    const std::int32_t AnchorLetters = CountedGapInfoOf(Alignment.Rows(Row), AnchorGaps);
    RowLetters.resize(static_cast<std::size_t>(Alignment.Count()));
    RowLetters[Row] = AnchorLetters;
    std::int32_t A = 0;
    for (std::int32_t I = 0; I < Alignment.Count(); ++I) {
        if (I == Row) continue;
        RowLetters[I] = CountedGapInfoOf(Alignment.Rows(I), AlignInfos[A][1]);
        CopyGapInfo(AnchorGaps, AlignInfos[A][0]);
        // The table's lists are many small blocks; the first use faults in a lot of memory.
        AdviseHugePagesForHeapGrowth();
        ++A;
    }
    AlignInfoCount = Alignment.Count() - 1;
}
