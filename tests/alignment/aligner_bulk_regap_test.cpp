// The aligner's one-pass row operations against the one-position-at-a-time operations they
// replace: re-gapping by runs, reading gap runs, gap lists, and undo after a failure on rows
// that hold items whose letter is '-'.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alignment/uAddStructureSequence.h"
#include "alignment/uGapProfile.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

using TGapRun = TSequence::TGapRun;

// A row from text where '-' is a gap, '*' an item whose letter is '-', and '=' a gap that
// comes from InsertGaps rather than the text.
template <typename TRow = TProteinText>
std::unique_ptr<TRow> RowOf(const std::string& text)
{
    auto row = std::make_unique<TRow>();
    for (char c : text) {
        if (c == '=') {
            row->InsertGaps(row->Count(), 1);
        } else if (c == '*') {
            TSequenceItem item;
            item.Letter = '-';
            row->Insert(row->Count(), &item);
        } else {
            row->AddText(std::string(1, c), row->Count() + 1);
        }
    }
    return row;
}

// Gaps as '-', items as their letters or '*' for a '-' item.
std::string Layout(const TSequence& row)
{
    std::string out;
    for (std::int32_t i = 0; i < row.Count(); ++i) {
        const TSequenceItem* item = row.Items(i);
        out += item == nullptr ? '-' : (item->Letter == '-' ? '*' : item->Letter);
    }
    return out;
}

std::string Outcome(TSequence& row, const std::vector<TGapRun>& runs, bool bulk)
{
    std::string message = "ok";
    try {
        if (bulk) {
            row.InsertGapRuns(runs.data(), runs.size());
        } else {
            std::int32_t shift = 0;
            for (const TGapRun& run : runs) {
                row.InsertGaps(run.Before + shift, run.Gaps);
                shift += run.Gaps;
            }
        }
    } catch (const Exception& e) {
        message = e.Message();
    }
    return message + " " + Layout(row) + " " + std::to_string(row.Count()) + "/" +
           std::to_string(row.Capacity()) + "/" + std::to_string(row.NonGapCount());
}

std::vector<TGapRun> ReferenceRuns(const TSequence& row, bool byLetter)
{
    std::vector<TGapRun> runs;
    std::int32_t before = 0;
    for (std::int32_t i = 0; i < row.Count(); ++i) {
        const bool gap = byLetter ? row.Letters(i) == '-' : row.Items(i) == nullptr;
        if (!gap)
            ++before;
        else if (!runs.empty() && runs.back().Before == before)
            ++runs.back().Gaps;
        else
            runs.push_back({before, 1});
    }
    return runs;
}

bool SameRuns(const std::vector<TGapRun>& x, const std::vector<TGapRun>& y)
{
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].Before != y[i].Before || x[i].Gaps != y[i].Gaps) return false;
    return true;
}

std::string RandomRowText(std::mt19937& random, int length)
{
    const char kinds[] = "ab-=*";
    std::string text;
    for (int i = 0; i < length; ++i) text += kinds[random() % 5];
    return text;
}

}  // namespace

TEST(AlignerBulkRegap, InsertGapRunsMatchesInsertGapsOneByOne)
{
    struct Case {
        std::string Row;
        std::vector<TGapRun> Runs;
    };
    const Case cases[] = {
        {"abcd", {{0, 1}, {2, 2}, {3, 0}, {4, 1}}},
        {"abcd", {}},
        {"", {{0, 3}}},
        {"ab-c", {{1, 1}, {1, 2}, {4, 1}}},  // repeated key, insertion at the end
        {"abcd", {{1, 1}, {5, 1}}},          // beyond the end: the first run stays
        {"abcd", {{-1, 1}}},
        {"abcd", {{1, 1}, {2, -1}, {3, 1}}},  // negative count
        {"abcd", {{3, 1}, {1, 2}}},           // keys going back: positions as one by one
        {"abcd", {{3, 0}, {1, 2}}},
        {"a*b=", {{0, 2}, {2, 1}}},
    };
    for (const Case& c : cases) {
        auto bulk = RowOf(c.Row);
        auto single = RowOf(c.Row);
        EXPECT_EQ(Outcome(*bulk, c.Runs, true), Outcome(*single, c.Runs, false)) << c.Row;
    }

    // Random rows, runs and capacities, in place and growing.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = RandomRowText(random, static_cast<int>(random() % 20));
        auto bulk = RowOf(text);
        auto single = RowOf(text);
        if (random() % 2 == 0) {
            bulk->Pack();
            single->Pack();
        }
        std::vector<TGapRun> runs;
        std::int32_t before = 0;
        const int runCount = static_cast<int>(random() % 6);
        for (int i = 0; i < runCount; ++i) {
            before += static_cast<std::int32_t>(random() % 4) - (random() % 10 == 0 ? 3 : 0);
            runs.push_back({before, static_cast<std::int32_t>(random() % 5) - (random() % 20 == 0 ? 1 : 0)});
        }
        EXPECT_EQ(Outcome(*bulk, runs, true), Outcome(*single, runs, false)) << text;
    }
}

TEST(AlignerBulkRegap, GapRunsAndGapListsMatchTheirDefinitions)
{
    std::mt19937 random(11);
    iTGapProfile p;
    iTGapInfo info;
    std::vector<TGapRun> runs;
    for (int round = 0; round < 500; ++round) {
        const std::string text = RandomRowText(random, static_cast<int>(random() % 30));
        auto row = RowOf(text);
        for (bool byLetter : {true, false}) {
            const std::int32_t counted = row->GapRuns(byLetter, runs);
            EXPECT_TRUE(SameRuns(runs, ReferenceRuns(*row, byLetter))) << text << byLetter;
            std::int32_t expected = 0;
            for (std::int32_t i = 0; i < row->Count(); ++i)
                expected += byLetter ? row->Letters(i) != '-' : row->Items(i) != nullptr;
            EXPECT_EQ(counted, expected) << text;
        }

        // The gap list, its entry order and its storage, as built entry by entry.
        iTGapInfo reference;
        reference.Entries.resize(info.Entries.size());
        std::int32_t r = 0;
        for (std::int32_t i = 0; i < row->Count(); ++i) {
            if (row->Letters(i) == '-')
                p.AddGaps(reference, r, 1);
            else
                ++r;
        }
        p.AddGaps(reference, 0, 0);
        p.AddGaps(reference, row->NonGapCount(), 0);
        p.GapInfoOf(*row, info);
        ASSERT_EQ(info.Count, reference.Count) << text;
        EXPECT_EQ(info.Entries.size(), reference.Entries.size()) << text;
        for (std::int32_t i = 0; i < info.Count; ++i) {
            EXPECT_EQ(info.Entries[i].Key, reference.Entries[i].Key) << text;
            EXPECT_EQ(info.Entries[i].Gaps, reference.Entries[i].Gaps) << text;
        }
    }
}

// Rows holding items whose letter is '-' are put back item for item after a failure raised
// once the rows are packed, like the rows read from a file.
TEST(AlignerBulkRegap, FailureRestoresRowsWithDashItems)
{
    TAlignment alignment;
    const std::string rows[] = {"a-b", "-*xy", "*b=-", "...."};
    for (const std::string& text : rows) alignment.AddRow(RowOf(text));
    // Makes the trace back pass an Impossible candidate, which is refused after packing.
    alignment.Scoring.GapExists = 0;
    alignment.Scoring.GapExtend = -1073741823;
    alignment.Scoring.FlangGapExists = -2147483647 - 1;
    alignment.Scoring.FlangGapExtend = 0;
    alignment.Scoring.Equal = -2147483647 - 1;
    alignment.Scoring.NotEqual = -2147483647 - 1;
    iTAlignerState state;
    auto sequence = RowOf<TPdbProteinText>("=x");
    EXPECT_THROW(AddStructureSequence(alignment, state, sequence, 0), Exception);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(Layout(*sequence), "-x");
    ASSERT_EQ(alignment.Count(), 4);
    for (std::int32_t i = 0; i < alignment.Count(); ++i)
        EXPECT_EQ(Layout(alignment.Rows(i)), rows[i] == "*b=-" ? "*b--" : rows[i]);
}

namespace {

// The widening step by its definition: one lookup per anchor entry and pairing.
void WidenByDefinition(iTAlignerState& state)
{
    state.SortAlignInfos(true);
    for (std::int32_t p = 0; p < state.AlignInfoCount; ++p) {
        iTGapInfo& own = state.AlignInfos[p][0];
        iTGapInfo& partner = state.AlignInfos[p][1];
        std::int32_t partnerEnd = 0;
        for (std::int32_t i = 0; i < partner.Count; ++i) partnerEnd += partner.Entries[i].Gaps;
        if (partner.Count > 0) partnerEnd += partner.Entries[partner.Count - 1].Key;
        state.ExtraGaps.Count = 0;
        for (std::int32_t i = 0; i < state.AnchorGaps.Count; ++i) {
            const std::int32_t k = state.AnchorGaps.Entries[i].Key;
            const std::int32_t e = state.AnchorGaps.Entries[i].Gaps;
            const std::int32_t d = state.GapsAt(own, k);
            if (e == d) continue;
            const std::int32_t column = ColumnOfKey(own, k) + d;
            if (column > partnerEnd) continue;
            state.AddGaps(state.ExtraGaps, KeyOfColumn(partner, column), e - d);
        }
        for (std::int32_t i = 0; i < state.ExtraGaps.Count; ++i)
            state.AddGaps(partner, state.ExtraGaps.Entries[i].Key, state.ExtraGaps.Entries[i].Gaps);
    }
}

// Keys in any order, each once, as lists only ever hold them.
void RandomList(std::mt19937& random, iTGapProfile& p, iTGapInfo& info)
{
    info.Count = 0;
    const int n = static_cast<int>(random() % 8);
    for (int i = 0; i < n; ++i)
        p.AddGaps(info, static_cast<std::int32_t>(random() % 12), static_cast<std::int32_t>(random() % 4));
}

std::string Dump(const iTGapInfo& info)
{
    std::string out = std::to_string(info.Entries.size()) + ":";
    for (std::int32_t i = 0; i < info.Count; ++i)
        out += " " + std::to_string(info.Entries[i].Key) + "/" + std::to_string(info.Entries[i].Gaps);
    return out;
}

}  // namespace

// Shared anchor lists, lists out of order and partner rows of any length give
// the same lists, in the same order and with the same storage, as the definition.
TEST(AlignerBulkRegap, WidenPartnerGapsMatchesItsDefinition)
{
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        iTAlignerState fast;
        iTAlignerState slow;
        const std::int32_t pairings = 1 + static_cast<std::int32_t>(random() % 5);
        fast.ResetAlignInfos(pairings);
        RandomList(random, fast, fast.AnchorGaps);
        iTGapInfo shared;
        RandomList(random, fast, shared);
        for (std::int32_t p = 0; p < pairings; ++p) {
            if (random() % 3 == 0)
                RandomList(random, fast, fast.AlignInfos[p][0]);
            else
                CopyGapInfo(shared, fast.AlignInfos[p][0]);
            RandomList(random, fast, fast.AlignInfos[p][1]);
        }
        fast.AlignInfoCount = pairings;
        slow.AnchorGaps = fast.AnchorGaps;
        slow.AlignInfos = fast.AlignInfos;
        slow.AlignInfoCount = pairings;
        WidenPartnerGaps(fast);
        WidenByDefinition(slow);
        EXPECT_EQ(Dump(fast.AnchorGaps), Dump(slow.AnchorGaps)) << round;
        for (std::int32_t p = 0; p < pairings; ++p) {
            EXPECT_EQ(Dump(fast.AlignInfos[p][0]), Dump(slow.AlignInfos[p][0])) << round;
            EXPECT_EQ(Dump(fast.AlignInfos[p][1]), Dump(slow.AlignInfos[p][1])) << round;
        }
    }
}
