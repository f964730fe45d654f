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
void SaveLayout(const TSequence& sequence, const iTGapInfo* ownGaps, std::int32_t letters,
                iTAlignerState& state)
{
    if (ownGaps && letters == sequence.NonGapCount()) {
        // Ascending keys; the closing entries that GapInfoOf adds out of order have no gaps.
        for (std::int32_t i = 0; i < ownGaps->Count; ++i)
            if (ownGaps->Entries[i].Gaps > 0)
                state.SavedRuns.push_back({ownGaps->Entries[i].Key, ownGaps->Entries[i].Gaps});
    } else {
        sequence.GapRuns(false, state.RunScratch);
        state.SavedRuns.insert(state.SavedRuns.end(), state.RunScratch.begin(), state.RunScratch.end());
    }
    state.SavedStarts.push_back(state.SavedRuns.size());
}

void RestoreLayout(TSequence& sequence, const iTAlignerState& state, std::int32_t i)
{
    sequence.Pack();
    const std::size_t from = state.SavedStarts[static_cast<std::size_t>(i)];
    const std::size_t to = state.SavedStarts[static_cast<std::size_t>(i) + 1];
    sequence.InsertGapRuns(state.SavedRuns.data() + from, to - from);
}

// A key beyond its text can only come from a trace back through an Impossible candidate
// (extreme scoring values); opening gaps there would fail or shift the rows out of register.
void CheckPairwiseKeys(const iTGapInfo& info, std::int32_t length)
{
    for (std::int32_t i = 0; i < info.Count; ++i)
        if (info.Entries[i].Key > length)
            throw Exception("Out of bounds: " + std::to_string(info.Entries[i].Key) + " of " +
                            std::to_string(length));
}

bool SameEntries(const iTGapInfo& x, const iTGapInfo& y)
{
    if (x.Count != y.Count) return false;
    for (std::int32_t i = 0; i < x.Count; ++i)
        if (x.Entries[i].Key != y.Entries[i].Key || x.Entries[i].Gaps != y.Entries[i].Gaps) return false;
    return true;
}

bool StrictlyAscending(const iTGapInfo& info)
{
    for (std::int32_t i = 1; i < info.Count; ++i)
        if (info.Entries[i - 1].Key >= info.Entries[i].Key) return false;
    return true;
}

// Index of Key among the first Count entries of a list with strictly ascending keys, or -1.
std::int32_t IndexInAscending(const iTGapInfo& info, std::int32_t count, std::int32_t key)
{
    const auto first = info.Entries.begin();
    const auto at = std::lower_bound(first, first + count, key,
                                     [](const iTGapEntry& e, std::int32_t k) { return e.Key < k; });
    return at != first + count && at->Key == key ? static_cast<std::int32_t>(at - first) : -1;
}

// KeyOfColumn for columns asked in ascending order: each call goes on from the entry at
// which the one before it stopped, as every entry before that one is passed by a larger
// column as well.
struct TKeyCursor {
    std::int32_t I = 0;  // entry reached
    std::int32_t P = 0;  // letter index of the next letter
    std::int32_t Q = 0;  // the column that letter has if no gap comes first
};

std::int32_t KeyOfColumnFrom(const iTGapInfo& info, std::int32_t column, TKeyCursor& c)
{
    for (; c.I < info.Count; ++c.I) {
        const std::int32_t k = info.Entries[c.I].Key;
        const std::int32_t g = info.Entries[c.I].Gaps;
        const std::int32_t s = c.Q + (k - c.P);  // column of the run's first gap
        if (column <= s) return c.P + (column - c.Q);
        if (column <= s + g) return k;
        c.P = k + 1;
        c.Q = s + g + 1;
    }
    return column;
}

// For each entry (k, e) of AnchorGaps whose count differs from d, the gaps own has at k:
// the column ColumnOfKey(own, k) + d and the difference e - d, in AnchorGaps' order.
void GrownRuns(iTAlignerState& state, const iTGapInfo& own, std::vector<iTGapEntry>& needs)
{
    needs.clear();
    const iTGapInfo& anchor = state.AnchorGaps;
    if (!StrictlyAscending(own)) {
        for (std::int32_t i = 0; i < anchor.Count; ++i) {
            const std::int32_t k = anchor.Entries[i].Key;
            const std::int32_t d = state.GapsAt(own, k);
            if (anchor.Entries[i].Gaps != d)
                needs.push_back({ColumnOfKey(own, k) + d, anchor.Entries[i].Gaps - d});
        }
        return;
    }
    // One walk along both lists; the anchor's keys ascend (sorted), own's strictly.
    std::int32_t j = 0;
    std::int32_t gapsBefore = 0;  // gaps of own's entries before j
    std::int32_t lastKey = 0;
    for (std::int32_t i = 0; i < anchor.Count; ++i) {
        const std::int32_t k = anchor.Entries[i].Key;
        if (k < lastKey) {
            j = 0;
            gapsBefore = 0;
        }
        lastKey = k;
        while (j < own.Count && own.Entries[j].Key < k) gapsBefore += own.Entries[j++].Gaps;
        const std::int32_t d = j < own.Count && own.Entries[j].Key == k ? own.Entries[j].Gaps : 0;
        if (anchor.Entries[i].Gaps != d) needs.push_back({k + gapsBefore + d, anchor.Entries[i].Gaps - d});
    }
}

}  // namespace

void MergeAnchorGaps(iTAlignerState& state, const std::string& textA)
{
    // Per key the largest gap count over all pairings; gathered and sorted instead of one
    // lookup per key and pairing, which costs too much for alignments of many rows.
    const auto length = static_cast<std::int32_t>(textA.size());
    std::vector<iTGapEntry>& all = state.MergeScratch;
    all.clear();
    const iTGapInfo* last = nullptr;
    for (std::int32_t p = 0; p < state.AlignInfoCount; ++p) {
        const iTGapInfo& info = state.AlignInfos[p][0];
        // Most pairings share the anchor row's own list; a repeat adds nothing to a maximum.
        if (last && SameEntries(*last, info)) continue;
        last = &info;
        for (std::int32_t i = 0; i < info.Count; ++i)
            if (info.Entries[i].Key >= 0 && info.Entries[i].Key <= length) all.push_back(info.Entries[i]);
    }
    std::sort(all.begin(), all.end(), [](const iTGapEntry& x, const iTGapEntry& y) { return x.Key < y.Key; });
    iTGapInfo& anchor = state.AnchorGaps;
    anchor.Count = 0;
    for (std::size_t i = 0; i < all.size();) {
        const std::int32_t key = all[i].Key;
        std::int32_t m = 0;
        for (; i < all.size() && all[i].Key == key; ++i) m = std::max(m, all[i].Gaps);
        if (m > 0) {
            AppendGapEntry(anchor);  // keys come in ascending order, each once
            anchor.Entries[anchor.Count - 1].Key = key;
            anchor.Entries[anchor.Count - 1].Gaps = m;
        }
    }
}

void WidenPartnerGaps(iTAlignerState& state)
{
    state.SortAlignInfos(true);
    // Per grown anchor run: the column just behind the run in the pairing and the gaps the
    // run grew by. It depends on the pairing's anchor list only, which most pairings share,
    // so it is worked out again only when that list changes.
    std::vector<iTGapEntry>& needs = state.WidenScratch;
    const iTGapInfo* needsOwn = nullptr;
    for (std::int32_t p = 0; p < state.AlignInfoCount; ++p) {
        iTGapInfo& own = state.AlignInfos[p][0];
        iTGapInfo& partner = state.AlignInfos[p][1];
        if (!needsOwn || !SameEntries(*needsOwn, own)) {
            GrownRuns(state, own, needs);
            needsOwn = &own;
        }
        // The partner row's length: its last key (the letter count) plus all its gaps.
        std::int32_t partnerEnd = 0;
        for (std::int32_t i = 0; i < partner.Count; ++i) partnerEnd += partner.Entries[i].Gaps;
        if (partner.Count > 0) partnerEnd += partner.Entries[partner.Count - 1].Key;

        iTGapInfo& extra = state.ExtraGaps;
        extra.Count = 0;
        bool extraAscending = true;
        TKeyCursor cursor;
        std::int32_t lastColumn = 0;
        for (const iTGapEntry& need : needs) {
            const std::int32_t column = need.Key;
            // A row shorter than the alignment reads as gaps past its end: nothing to open.
            if (column > partnerEnd) continue;
            if (column < lastColumn) cursor = TKeyCursor{};
            lastColumn = column;
            const std::int32_t key = KeyOfColumnFrom(partner, column, cursor);
            // Keys that come in ascending order are new or the last one; AddGaps otherwise.
            if (extraAscending && (extra.Count == 0 || extra.Entries[extra.Count - 1].Key < key)) {
                AppendGapEntry(extra);
                extra.Entries[extra.Count - 1].Key = key;
                extra.Entries[extra.Count - 1].Gaps += need.Gaps;
            } else if (extraAscending && extra.Entries[extra.Count - 1].Key == key) {
                extra.Entries[extra.Count - 1].Gaps += need.Gaps;
            } else {
                extraAscending = false;
                state.AddGaps(extra, key, need.Gaps);
            }
        }
        if (extra.Count == 0) continue;
        if (StrictlyAscending(partner)) {
            // Extra's keys are distinct, so a key not among the partner's sorted entries is
            // new to the list also after earlier keys were appended.
            const std::int32_t sorted = partner.Count;
            for (std::int32_t i = 0; i < extra.Count; ++i) {
                const std::int32_t key = extra.Entries[i].Key;
                std::int32_t index = IndexInAscending(partner, sorted, key);
                if (index < 0) {
                    AppendGapEntry(partner);
                    index = partner.Count - 1;
                    partner.Entries[index].Key = key;
                }
                partner.Entries[index].Gaps += extra.Entries[i].Gaps;
            }
        } else {
            for (std::int32_t i = 0; i < extra.Count; ++i)
                state.AddGaps(partner, extra.Entries[i].Key, extra.Entries[i].Gaps);
        }
    }
}

namespace {

void ApplyGapInfo(TSequence& sequence, const iTGapInfo& info, std::vector<TSequence::TGapRun>& runs)
{
    // One pass over the row instead of one tail move per entry.
    runs.resize(static_cast<std::size_t>(info.Count));
    for (std::int32_t i = 0; i < info.Count; ++i)
        runs[static_cast<std::size_t>(i)] = {info.Entries[i].Key, info.Entries[i].Gaps};
    sequence.InsertGapRuns(runs.data(), runs.size());
}

}  // namespace

void ApplyGapInfo(TSequence& sequence, const iTGapInfo& info)
{
    std::vector<TSequence::TGapRun> runs;
    ApplyGapInfo(sequence, info, runs);
}

void ApplyAlignInfos(TAlignment& alignment, iTAlignerState& state, std::int32_t row, TSequence& newRow)
{
    state.SortAlignInfos(false);
    std::vector<TSequence::TGapRun>& runs = state.RunScratch;
    const std::int32_t n = alignment.Count();
    for (std::int32_t i = 0; i < n; ++i) {
        if (i < row)
            ApplyGapInfo(alignment.Rows(i), state.AlignInfos[i][1], runs);
        else if (i > row)
            ApplyGapInfo(alignment.Rows(i), state.AlignInfos[i - 1][1], runs);
        else
            ApplyGapInfo(alignment.Rows(i), state.AnchorGaps, runs);
    }
    ApplyGapInfo(newRow, state.AlignInfos[n - 1][1], runs);
}

void AddStructureSequence(TAlignment& alignment, iTAlignerState& state,
                          std::unique_ptr<TPdbProteinText>& sequence, std::int32_t row)
{
    const std::int32_t n = alignment.Count();
    state.ResetAlignInfos(n);
    state.BuildAlignInfos(alignment, row);  // a bad row fails here, nothing changed

    // Remember every row's gaps, so that a failure below can put them back. The structure
    // row is only appended once everything has worked, so it stays the caller's until then.
    state.SavedRuns.clear();
    state.SavedStarts.assign(1, 0);
    state.SavedStarts.reserve(static_cast<std::size_t>(n) + 2);
    std::size_t runs = state.AnchorGaps.Count + (sequence ? sequence->Count() / 2 + 1 : 0);
    for (std::int32_t p = 0; p < state.AlignInfoCount; ++p) runs += state.AlignInfos[p][1].Count;
    if (runs > state.SavedRuns.capacity()) {
        // One block of its own, filled at once.
        state.SavedRuns.reserve(runs);
        AdviseHugePages(state.SavedRuns.data(), runs * sizeof(TSequence::TGapRun));
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const iTGapInfo& own = i == row ? state.AnchorGaps : state.AlignInfos[i < row ? i : i - 1][1];
        SaveLayout(alignment.Rows(i), &own, state.RowLetters[static_cast<std::size_t>(i)], state);
    }
    if (!sequence) throw Exception(EmptySequenceMessage);
    SaveLayout(*sequence, nullptr, 0, state);
    if (alignment.Rows(row).NonGapCount() == 0 || sequence->NonGapCount() == 0)
        throw Exception(EmptySequenceMessage);

    try {
        for (std::int32_t i = 0; i < n; ++i) alignment.Rows(i).Pack();
        sequence->Pack();
        const std::string textA = alignment.Rows(row).Text();
        const std::string textB = sequence->Text();
        state.AlignTexts(alignment.Scoring, textA, textB);
        CheckPairwiseKeys(state.AlignInfos[n - 1][0], static_cast<std::int32_t>(textA.size()));
        CheckPairwiseKeys(state.AlignInfos[n - 1][1], static_cast<std::int32_t>(textB.size()));
        MergeAnchorGaps(state, textA);
        WidenPartnerGaps(state);
        ApplyAlignInfos(alignment, state, row, *sequence);
    } catch (...) {
        for (std::int32_t i = 0; i < n; ++i) RestoreLayout(alignment.Rows(i), state, i);
        RestoreLayout(*sequence, state, n);
        throw;
    }
    alignment.AddRow(std::move(sequence));
}

void TAlignment::AddStructureSequence(std::unique_ptr<TPdbProteinText>& sequence, std::int32_t row)
{
    ::AddStructureSequence(*this, AlignerState(), sequence, row);
}
