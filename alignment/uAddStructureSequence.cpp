#include "alignment/uAddStructureSequence.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/HeapAdvice.h"

namespace {

const char* const EmptySequenceMessage = "An empty sequence does not allowed in the alignment";

// Appends the row's gap runs keyed by the number of items in front of them, which put the
// row back exactly after a Pack. A row without items whose letter is '-' (rows read from a
// file never hold one) has them already in its gap list, keyed by letters, which are its
// items; others are read afresh, as GapInfoOf counts such an item as a gap.
void SaveLayout(const TSequence& Sequence, const iTGapInfo* OwnGaps, std::int32_t Letters,
                iTAlignerState& State)
{
    if (OwnGaps && Letters == Sequence.NonGapCount()) {
        // Ascending keys; the closing entries that GapInfoOf adds out of order have no gaps.
        for (std::int32_t I = 0; I < OwnGaps->Count; ++I)
            if (OwnGaps->Entries[I].Gaps > 0)
                State.SavedRuns.push_back({OwnGaps->Entries[I].Key, OwnGaps->Entries[I].Gaps});
    } else {
        Sequence.GapRuns(false, State.RunScratch);
        State.SavedRuns.insert(State.SavedRuns.end(), State.RunScratch.begin(), State.RunScratch.end());
    }
    State.SavedStarts.push_back(State.SavedRuns.size());
}

void RestoreLayout(TSequence& Sequence, const iTAlignerState& State, std::int32_t I)
{
    Sequence.Pack();
    const std::size_t From = State.SavedStarts[static_cast<std::size_t>(I)];
    const std::size_t To = State.SavedStarts[static_cast<std::size_t>(I) + 1];
    Sequence.InsertGapRuns(State.SavedRuns.data() + From, To - From);
}

// A key beyond its text can only come from a trace back through an Impossible candidate
// (extreme scoring values); opening gaps there would fail or shift the rows out of register.
void CheckPairwiseKeys(const iTGapInfo& Info, std::int32_t Length)
{
    for (std::int32_t I = 0; I < Info.Count; ++I)
        if (Info.Entries[I].Key > Length)
            throw Exception("Out of bounds: " + std::to_string(Info.Entries[I].Key) + " of " +
                            std::to_string(Length));
}

bool SameEntries(const iTGapInfo& X, const iTGapInfo& Y)
{
    if (X.Count != Y.Count) return false;
    for (std::int32_t I = 0; I < X.Count; ++I)
        if (X.Entries[I].Key != Y.Entries[I].Key || X.Entries[I].Gaps != Y.Entries[I].Gaps) return false;
    return true;
}

bool StrictlyAscending(const iTGapInfo& Info)
{
    for (std::int32_t I = 1; I < Info.Count; ++I)
        if (Info.Entries[I - 1].Key >= Info.Entries[I].Key) return false;
    return true;
}

// Index of Key among the first Count entries of a list with strictly ascending keys, or -1.
std::int32_t IndexInAscending(const iTGapInfo& Info, std::int32_t Count, std::int32_t Key)
{
    const auto First = Info.Entries.begin();
    const auto At = std::lower_bound(First, First + Count, Key,
                                     [](const iTGapEntry& E, std::int32_t K) { return E.Key < K; });
    return At != First + Count && At->Key == Key ? static_cast<std::int32_t>(At - First) : -1;
}

// KeyOfColumn for columns asked in ascending order: each call goes on from the entry at
// which the one before it stopped, as every entry before that one is passed by a larger
// column as well.
struct TKeyCursor {
    std::int32_t I = 0;  // entry reached
    std::int32_t P = 0;  // letter index of the next letter
    std::int32_t Q = 0;  // the column that letter has if no gap comes first
};

std::int32_t KeyOfColumnFrom(const iTGapInfo& Info, std::int32_t Column, TKeyCursor& C)
{
    for (; C.I < Info.Count; ++C.I) {
        const std::int32_t K = Info.Entries[C.I].Key;
        const std::int32_t G = Info.Entries[C.I].Gaps;
        const std::int32_t S = C.Q + (K - C.P);  // column of the run's first gap
        if (Column <= S) return C.P + (Column - C.Q);
        if (Column <= S + G) return K;
        C.P = K + 1;
        C.Q = S + G + 1;
    }
    return Column;
}

// For each entry (K, E) of AnchorGaps whose count differs from D, the gaps Own has at K:
// the column ColumnOfKey(Own, K) + D and the difference E - D, in AnchorGaps' order.
void GrownRuns(iTAlignerState& State, const iTGapInfo& Own, std::vector<iTGapEntry>& Needs)
{
    Needs.clear();
    const iTGapInfo& Anchor = State.AnchorGaps;
    if (!StrictlyAscending(Own)) {
        for (std::int32_t I = 0; I < Anchor.Count; ++I) {
            const std::int32_t K = Anchor.Entries[I].Key;
            const std::int32_t D = State.GapsAt(Own, K);
            if (Anchor.Entries[I].Gaps != D)
                Needs.push_back({ColumnOfKey(Own, K) + D, Anchor.Entries[I].Gaps - D});
        }
        return;
    }
    // One walk along both lists; the anchor's keys ascend (sorted), Own's strictly.
    std::int32_t J = 0;
    std::int32_t GapsBefore = 0;  // gaps of Own's entries before J
    std::int32_t LastKey = 0;
    for (std::int32_t I = 0; I < Anchor.Count; ++I) {
        const std::int32_t K = Anchor.Entries[I].Key;
        if (K < LastKey) {
            J = 0;
            GapsBefore = 0;
        }
        LastKey = K;
        while (J < Own.Count && Own.Entries[J].Key < K) GapsBefore += Own.Entries[J++].Gaps;
        const std::int32_t D = J < Own.Count && Own.Entries[J].Key == K ? Own.Entries[J].Gaps : 0;
        if (Anchor.Entries[I].Gaps != D) Needs.push_back({K + GapsBefore + D, Anchor.Entries[I].Gaps - D});
    }
}

}  // namespace

void MergeAnchorGaps(iTAlignerState& State, const std::string& TextA)
{
    // Per key the largest gap count over all pairings; gathered and sorted instead of one
    // lookup per key and pairing, which costs too much for alignments of many rows.
    const auto Length = static_cast<std::int32_t>(TextA.size());
    std::vector<iTGapEntry>& All = State.MergeScratch;
    All.clear();
    const iTGapInfo* Last = nullptr;
    for (std::int32_t P = 0; P < State.AlignInfoCount; ++P) {
        const iTGapInfo& Info = State.AlignInfos[P][0];
        // Most pairings share the anchor row's own list; a repeat adds nothing to a maximum.
        if (Last && SameEntries(*Last, Info)) continue;
        Last = &Info;
        for (std::int32_t I = 0; I < Info.Count; ++I)
            if (Info.Entries[I].Key >= 0 && Info.Entries[I].Key <= Length) All.push_back(Info.Entries[I]);
    }
    std::sort(All.begin(), All.end(), [](const iTGapEntry& X, const iTGapEntry& Y) { return X.Key < Y.Key; });
    iTGapInfo& Anchor = State.AnchorGaps;
    Anchor.Count = 0;
    for (std::size_t I = 0; I < All.size();) {
        const std::int32_t Key = All[I].Key;
        std::int32_t M = 0;
        for (; I < All.size() && All[I].Key == Key; ++I) M = std::max(M, All[I].Gaps);
        if (M > 0) {
            AppendGapEntry(Anchor);  // keys come in ascending order, each once
            Anchor.Entries[Anchor.Count - 1].Key = Key;
            Anchor.Entries[Anchor.Count - 1].Gaps = M;
        }
    }
}

void WidenPartnerGaps(iTAlignerState& State)
{
    State.SortAlignInfos(true);
    // Per grown anchor run: the column just behind the run in the pairing and the gaps the
    // run grew by. It depends on the pairing's anchor list only, which most pairings share,
    // so it is worked out again only when that list changes.
    std::vector<iTGapEntry>& Needs = State.WidenScratch;
    const iTGapInfo* NeedsOwn = nullptr;
    for (std::int32_t P = 0; P < State.AlignInfoCount; ++P) {
        iTGapInfo& Own = State.AlignInfos[P][0];
        iTGapInfo& Partner = State.AlignInfos[P][1];
        if (!NeedsOwn || !SameEntries(*NeedsOwn, Own)) {
            GrownRuns(State, Own, Needs);
            NeedsOwn = &Own;
        }
        // The partner row's length: its last key (the letter count) plus all its gaps.
        std::int32_t PartnerEnd = 0;
        for (std::int32_t I = 0; I < Partner.Count; ++I) PartnerEnd += Partner.Entries[I].Gaps;
        if (Partner.Count > 0) PartnerEnd += Partner.Entries[Partner.Count - 1].Key;

        iTGapInfo& Extra = State.ExtraGaps;
        Extra.Count = 0;
        bool ExtraAscending = true;
        TKeyCursor Cursor;
        std::int32_t LastColumn = 0;
        for (const iTGapEntry& Need : Needs) {
            const std::int32_t Column = Need.Key;
            // A row shorter than the alignment reads as gaps past its end: nothing to open.
            if (Column > PartnerEnd) continue;
            if (Column < LastColumn) Cursor = TKeyCursor{};
            LastColumn = Column;
            const std::int32_t Key = KeyOfColumnFrom(Partner, Column, Cursor);
            // Keys that come in ascending order are new or the last one; AddGaps otherwise.
            if (ExtraAscending && (Extra.Count == 0 || Extra.Entries[Extra.Count - 1].Key < Key)) {
                AppendGapEntry(Extra);
                Extra.Entries[Extra.Count - 1].Key = Key;
                Extra.Entries[Extra.Count - 1].Gaps += Need.Gaps;
            } else if (ExtraAscending && Extra.Entries[Extra.Count - 1].Key == Key) {
                Extra.Entries[Extra.Count - 1].Gaps += Need.Gaps;
            } else {
                ExtraAscending = false;
                State.AddGaps(Extra, Key, Need.Gaps);
            }
        }
        if (Extra.Count == 0) continue;
        if (StrictlyAscending(Partner)) {
            // Extra's keys are distinct, so a key not among the partner's sorted entries is
            // new to the list also after earlier keys were appended.
            const std::int32_t Sorted = Partner.Count;
            for (std::int32_t I = 0; I < Extra.Count; ++I) {
                const std::int32_t Key = Extra.Entries[I].Key;
                std::int32_t Index = IndexInAscending(Partner, Sorted, Key);
                if (Index < 0) {
                    AppendGapEntry(Partner);
                    Index = Partner.Count - 1;
                    Partner.Entries[Index].Key = Key;
                }
                Partner.Entries[Index].Gaps += Extra.Entries[I].Gaps;
            }
        } else {
            for (std::int32_t I = 0; I < Extra.Count; ++I)
                State.AddGaps(Partner, Extra.Entries[I].Key, Extra.Entries[I].Gaps);
        }
    }
}

namespace {

void ApplyGapInfo(TSequence& Sequence, const iTGapInfo& Info, std::vector<TSequence::TGapRun>& Runs)
{
    // One pass over the row instead of one tail move per entry.
    Runs.resize(static_cast<std::size_t>(Info.Count));
    for (std::int32_t I = 0; I < Info.Count; ++I)
        Runs[static_cast<std::size_t>(I)] = {Info.Entries[I].Key, Info.Entries[I].Gaps};
    Sequence.InsertGapRuns(Runs.data(), Runs.size());
}

}  // namespace

void ApplyGapInfo(TSequence& Sequence, const iTGapInfo& Info)
{
    std::vector<TSequence::TGapRun> Runs;
    ApplyGapInfo(Sequence, Info, Runs);
}

void ApplyAlignInfos(TAlignment& Alignment, iTAlignerState& State, std::int32_t Row, TSequence& NewRow)
{
    State.SortAlignInfos(false);
    std::vector<TSequence::TGapRun>& Runs = State.RunScratch;
    const std::int32_t N = Alignment.Count();
    for (std::int32_t I = 0; I < N; ++I) {
        if (I < Row)
            ApplyGapInfo(Alignment.Rows(I), State.AlignInfos[I][1], Runs);
        else if (I > Row)
            ApplyGapInfo(Alignment.Rows(I), State.AlignInfos[I - 1][1], Runs);
        else
            ApplyGapInfo(Alignment.Rows(I), State.AnchorGaps, Runs);
    }
    ApplyGapInfo(NewRow, State.AlignInfos[N - 1][1], Runs);
}

void AddStructureSequence(TAlignment& Alignment, iTAlignerState& State,
                          std::unique_ptr<TPdbProteinText>& Sequence, std::int32_t Row)
{
    const std::int32_t N = Alignment.Count();
    State.ResetAlignInfos(N);
    State.BuildAlignInfos(Alignment, Row);  // a bad Row fails here, nothing changed

    // Remember every row's gaps, so that a failure below can put them back. The structure
    // row is only appended once everything has worked, so it stays the caller's until then.
    State.SavedRuns.clear();
    State.SavedStarts.assign(1, 0);
    State.SavedStarts.reserve(static_cast<std::size_t>(N) + 2);
    std::size_t Runs = State.AnchorGaps.Count + (Sequence ? Sequence->Count() / 2 + 1 : 0);
    for (std::int32_t P = 0; P < State.AlignInfoCount; ++P) Runs += State.AlignInfos[P][1].Count;
    if (Runs > State.SavedRuns.capacity()) {
        // One block of its own, filled at once.
        State.SavedRuns.reserve(Runs);
        AdviseHugePages(State.SavedRuns.data(), Runs * sizeof(TSequence::TGapRun));
    }
    for (std::int32_t I = 0; I < N; ++I) {
        const iTGapInfo& Own = I == Row ? State.AnchorGaps : State.AlignInfos[I < Row ? I : I - 1][1];
        SaveLayout(Alignment.Rows(I), &Own, State.RowLetters[static_cast<std::size_t>(I)], State);
    }
    if (!Sequence) throw Exception(EmptySequenceMessage);
    SaveLayout(*Sequence, nullptr, 0, State);
    if (Alignment.Rows(Row).NonGapCount() == 0 || Sequence->NonGapCount() == 0)
        throw Exception(EmptySequenceMessage);

    try {
        for (std::int32_t I = 0; I < N; ++I) Alignment.Rows(I).Pack();
        Sequence->Pack();
        const std::string TextA = Alignment.Rows(Row).Text();
        const std::string TextB = Sequence->Text();
        State.AlignTexts(Alignment.Scoring, TextA, TextB);
        CheckPairwiseKeys(State.AlignInfos[N - 1][0], static_cast<std::int32_t>(TextA.size()));
        CheckPairwiseKeys(State.AlignInfos[N - 1][1], static_cast<std::int32_t>(TextB.size()));
        MergeAnchorGaps(State, TextA);
        WidenPartnerGaps(State);
        ApplyAlignInfos(Alignment, State, Row, *Sequence);
    } catch (...) {
        for (std::int32_t I = 0; I < N; ++I) RestoreLayout(Alignment.Rows(I), State, I);
        RestoreLayout(*Sequence, State, N);
        throw;
    }
    Alignment.AddRow(std::move(Sequence));
}

void TAlignment::AddStructureSequence(std::unique_ptr<TPdbProteinText>& Sequence, std::int32_t Row)
{
    ::AddStructureSequence(*this, AlignerState(), Sequence, Row);
}
