#include "alignment/uAddStructureSequence.h"

#include "platform/Exception.h"

#include <algorithm>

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
    if (X.Count != Y.Count)
        return false;
    for (std::int32_t I = 0; I < X.Count; ++I)
        if (X.Entries[I].Key != Y.Entries[I].Key || X.Entries[I].Gaps != Y.Entries[I].Gaps)
            return false;
    return true;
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
        if (Last && SameEntries(*Last, Info))
            continue;
        Last = &Info;
        for (std::int32_t I = 0; I < Info.Count; ++I)
            if (Info.Entries[I].Key >= 0 && Info.Entries[I].Key <= Length)
                All.push_back(Info.Entries[I]);
    }
    std::sort(All.begin(), All.end(),
              [](const iTGapEntry& X, const iTGapEntry& Y) { return X.Key < Y.Key; });
    iTGapInfo& Anchor = State.AnchorGaps;
    Anchor.Count = 0;
    for (std::size_t I = 0; I < All.size();) {
        const std::int32_t Key = All[I].Key;
        std::int32_t M = 0;
        for (; I < All.size() && All[I].Key == Key; ++I)
            M = std::max(M, All[I].Gaps);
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
    const iTGapInfo& Anchor = State.AnchorGaps;
    for (std::int32_t P = 0; P < State.AlignInfoCount; ++P) {
        iTGapInfo& Own = State.AlignInfos[P][0];
        iTGapInfo& Partner = State.AlignInfos[P][1];
        // The partner row's length: its last key (the letter count) plus all its gaps.
        std::int32_t PartnerEnd = 0;
        for (std::int32_t I = 0; I < Partner.Count; ++I)
            PartnerEnd += Partner.Entries[I].Gaps;
        if (Partner.Count > 0)
            PartnerEnd += Partner.Entries[Partner.Count - 1].Key;

        State.ExtraGaps.Count = 0;
        for (std::int32_t I = 0; I < Anchor.Count; ++I) {
            const std::int32_t K = Anchor.Entries[I].Key;
            const std::int32_t E = Anchor.Entries[I].Gaps;
            const std::int32_t D = State.GapsAt(Own, K);
            if (E == D)
                continue;
            const std::int32_t Column = ColumnOfKey(Own, K) + D;
            // A row shorter than the alignment reads as gaps past its end: nothing to open.
            if (Column > PartnerEnd)
                continue;
            State.AddGaps(State.ExtraGaps, KeyOfColumn(Partner, Column), E - D);
        }
        for (std::int32_t I = 0; I < State.ExtraGaps.Count; ++I)
            State.AddGaps(Partner, State.ExtraGaps.Entries[I].Key, State.ExtraGaps.Entries[I].Gaps);
    }
}

void ApplyGapInfo(TSequence& Sequence, const iTGapInfo& Info)
{
    // One pass over the row instead of one tail move per entry.
    std::vector<TSequence::TGapRun> Runs(static_cast<std::size_t>(Info.Count));
    for (std::int32_t I = 0; I < Info.Count; ++I)
        Runs[static_cast<std::size_t>(I)] = {Info.Entries[I].Key, Info.Entries[I].Gaps};
    Sequence.InsertGapRuns(Runs.data(), Runs.size());
}

void ApplyAlignInfos(TAlignment& Alignment, iTAlignerState& State, std::int32_t Row,
                     TSequence& NewRow)
{
    State.SortAlignInfos(false);
    const std::int32_t N = Alignment.Count();
    for (std::int32_t I = 0; I < N; ++I) {
        if (I < Row)
            ApplyGapInfo(Alignment.Rows(I), State.AlignInfos[I][1]);
        else if (I > Row)
            ApplyGapInfo(Alignment.Rows(I), State.AlignInfos[I - 1][1]);
        else
            ApplyGapInfo(Alignment.Rows(I), State.AnchorGaps);
    }
    ApplyGapInfo(NewRow, State.AlignInfos[N - 1][1]);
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
    for (std::int32_t I = 0; I < N; ++I) {
        const iTGapInfo& Own = I == Row ? State.AnchorGaps : State.AlignInfos[I < Row ? I : I - 1][1];
        SaveLayout(Alignment.Rows(I), &Own, State.RowLetters[static_cast<std::size_t>(I)], State);
    }
    if (!Sequence)
        throw Exception(EmptySequenceMessage);
    SaveLayout(*Sequence, nullptr, 0, State);
    if (Alignment.Rows(Row).NonGapCount() == 0 || Sequence->NonGapCount() == 0)
        throw Exception(EmptySequenceMessage);

    try {
        for (std::int32_t I = 0; I < N; ++I)
            Alignment.Rows(I).Pack();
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
        for (std::int32_t I = 0; I < N; ++I)
            RestoreLayout(Alignment.Rows(I), State, I);
        RestoreLayout(*Sequence, State, N);
        throw;
    }
    Alignment.AddRow(std::move(Sequence));
}

void TAlignment::AddStructureSequence(std::unique_ptr<TPdbProteinText>& Sequence, std::int32_t Row)
{
    ::AddStructureSequence(*this, AlignerState(), Sequence, Row);
}
