#include "alignment/uAddStructureSequence.h"

#include "platform/Exception.h"

#include <algorithm>

namespace {

const char* const EmptySequenceMessage = "An empty sequence does not allowed in the alignment";

// The row's gap runs keyed by the number of items in front of them (an item whose letter
// is '-' counts as an item here, unlike in GapInfoOf, so the layout comes back exactly).
// Returns the number of items.
std::int32_t SaveLayout(const TSequence& Sequence, std::vector<iTGapEntry>& Layout)
{
    Layout.clear();
    std::int32_t Items = 0;
    const std::int32_t N = Sequence.Count();
    for (std::int32_t Position = 0; Position < N; ++Position) {
        if (Sequence.Items(Position) != nullptr)
            ++Items;
        else if (!Layout.empty() && Layout.back().Key == Items)
            ++Layout.back().Gaps;
        else
            Layout.push_back(iTGapEntry{Items, 1});
    }
    return Items;
}

void RestoreLayout(TSequence& Sequence, const std::vector<iTGapEntry>& Layout)
{
    Sequence.Pack();
    std::int32_t Shift = 0;
    for (const iTGapEntry& Entry : Layout) {
        Sequence.InsertGaps(Entry.Key + Shift, Entry.Gaps);
        Shift += Entry.Gaps;
    }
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

}  // namespace

void MergeAnchorGaps(iTAlignerState& State, const std::string& TextA)
{
    // Per key the largest gap count over all pairings; gathered and sorted instead of one
    // lookup per key and pairing, which costs too much for alignments of many rows.
    const auto Length = static_cast<std::int32_t>(TextA.size());
    std::vector<iTGapEntry>& All = State.MergeScratch;
    All.clear();
    for (std::int32_t P = 0; P < State.AlignInfoCount; ++P) {
        const iTGapInfo& Info = State.AlignInfos[P][0];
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
    std::int32_t Shift = 0;
    for (std::int32_t I = 0; I < Info.Count; ++I) {
        Sequence.InsertGaps(Info.Entries[I].Key + Shift, Info.Entries[I].Gaps);
        Shift += Info.Entries[I].Gaps;
    }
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
    if (static_cast<std::int32_t>(State.SavedLayouts.size()) < N + 1)
        State.SavedLayouts.resize(static_cast<std::size_t>(N) + 1);
    std::int32_t AnchorItems = 0;
    for (std::int32_t I = 0; I < N; ++I) {
        const std::int32_t Items = SaveLayout(Alignment.Rows(I), State.SavedLayouts[I]);
        if (I == Row)
            AnchorItems = Items;
    }
    if (!Sequence)
        throw Exception(EmptySequenceMessage);
    const std::int32_t SequenceItems = SaveLayout(*Sequence, State.SavedLayouts[N]);
    if (AnchorItems == 0 || SequenceItems == 0)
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
            RestoreLayout(Alignment.Rows(I), State.SavedLayouts[I]);
        RestoreLayout(*Sequence, State.SavedLayouts[N]);
        throw;
    }
    Alignment.AddRow(std::move(Sequence));
}

void TAlignment::AddStructureSequence(std::unique_ptr<TPdbProteinText>& Sequence, std::int32_t Row)
{
    ::AddStructureSequence(*this, AlignerState(), Sequence, Row);
}
