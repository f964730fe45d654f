#pragma once

// Gap lists: where a row's gaps stand, keyed by the number of letters in front of each run,
// and the table of row pairings the aligner builds from an alignment.

#include <array>
#include <cstdint>
#include <vector>

#include "alignment/uSequences.h"

// One gap run: Gaps gap positions behind the first Key letters of a row.
struct iTGapEntry {
    std::int32_t Key = 0;
    std::int32_t Gaps = 0;
};

// A map from key to gap count. Entries.size() is the capacity; only the first Count mean
// anything, so emptying a list keeps its storage.
struct iTGapInfo {
    std::int32_t Count = 0;
    std::vector<iTGapEntry> Entries;
};

// Two gap lists describing how two rows face each other: 0 the anchor row, 1 the partner.
using iTAlignInfo = std::array<iTGapInfo, 2>;

// Adds an entry with 0 gaps at the end (its key is the caller's to set); the capacity
// doubles against the new count when full.
void AppendGapEntry(iTGapInfo& info);
// Ascending key order (keys are unique, so the result is fully determined).
void SortGapInfo(iTGapInfo& info);
// Dest's capacity becomes exactly source's count.
void CopyGapInfo(const iTGapInfo& source, iTGapInfo& dest);
// The column at which the run with Key begins (or letter Key stands); any entry order.
std::int32_t ColumnOfKey(const iTGapInfo& info, std::int32_t key);
// The letter index a column maps to; a gap column maps to its run's key. Needs ascending keys.
std::int32_t KeyOfColumn(const iTGapInfo& info, std::int32_t column);

// The gap-list part of the aligner's working state. It is reused from call to call and
// only grows; key lookups share one search hint across all lists.
struct iTGapProfile {
    iTGapInfo AnchorGaps;
    std::vector<iTAlignInfo> AlignInfos;  // size() is the capacity of the pairing table
    std::int32_t AlignInfoCount = 0;
    iTGapInfo ExtraGaps;
    std::int32_t GapSearchHint = 0;
    // After BuildAlignInfos: the number of letters of each row (Letters not '-'), by row.
    std::vector<std::int32_t> RowLetters;

    std::int32_t IndexOfGapKey(const iTGapInfo& info, std::int32_t key);
    std::int32_t GapEntryFor(iTGapInfo& info, std::int32_t key);
    std::int32_t GapsAt(const iTGapInfo& info, std::int32_t key);
    std::int32_t AddGaps(iTGapInfo& info, std::int32_t key, std::int32_t n);
    void GapInfoOf(const TSequence& sequence, iTGapInfo& info);
    // GapInfoOf, returning the row's number of letters.
    std::int32_t CountedGapInfoOf(const TSequence& sequence, iTGapInfo& info);

    void ResetAlignInfos(std::int32_t n);
    void SortAlignInfos(bool both);
    // One pairing per row other than the anchor row; fails in Rows for a bad row
    // before any pairing is built.
    void BuildAlignInfos(const TAlignment& alignment, std::int32_t row);

private:
    std::vector<TSequence::TGapRun> FRuns;  // scratch of GapInfoOf
};
