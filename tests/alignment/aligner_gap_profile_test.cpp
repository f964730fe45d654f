// Gap lists and the pairing table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "alignment/uGapProfile.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

}  // namespace

// Entries follow the walk along the row, each gap run keyed by the number of letters before it;
// then keys 0 and the letter count are added with 0 gaps where missing. "ab--c-" gives 2/2 and
// 3/1, and as key 3 exists, just 0/0 is appended.
TEST(AlignerGapProfile, GapInfoOfRows)
{
    const std::pair<std::string, Entries> cases[] = {
        {"ab--c-", {{2, 2}, {3, 1}, {0, 0}}},
        {"abc", {{0, 0}, {3, 0}}},
        {"--ab", {{0, 2}, {2, 0}}},
        {"---", {{0, 3}}},
        {"", {{0, 0}}},
    };
    iTGapProfile p;
    iTGapInfo info;
    for (const auto& [Text, Expected] : cases) {
        p.GapInfoOf(*TextRow(Text), info);  // the list is reused: each call replaces it
        EXPECT_EQ(EntriesOf(info), Expected) << Text;
    }
}

TEST(AlignerGapProfile, SortColumnOfKeyAndKeyOfColumn)
{
    iTGapProfile p;
    iTGapInfo info;
    p.GapInfoOf(*TextRow("ab--c-"), info);
    // ColumnOfKey works on any order.
    const std::int32_t columns[] = {0, 1, 2, 5};
    // A key counts letters, a column letters and gaps: key 3 lies at column 3 + 2 = 5, after the
    // two gaps at key 2.
    for (std::int32_t key = 0; key < 4; ++key) EXPECT_EQ(ColumnOfKey(info, key), columns[key]) << key;
    SortGapInfo(info);
    EXPECT_EQ(EntriesOf(info), (Entries{{0, 0}, {2, 2}, {3, 1}}));
    // Columns 2 to 4 give key 2, since c itself stands at column 4. Column 7 is past the end at 3
    // letters + 3 gaps = 6 and comes back unchanged.
    const std::int32_t keys[] = {0, 1, 2, 2, 2, 3, 3, 7};
    for (std::int32_t column = 0; column < 8; ++column)
        EXPECT_EQ(KeyOfColumn(info, column), keys[column]) << column;
    EXPECT_EQ(KeyOfColumn(iTGapInfo{}, 5), 5);

    // The quicksort on a longer list in scrambled order.
    iTGapInfo many;
    // Gaps of key + 10 tie each count to its key, so a sort that moved keys alone would show.
    for (std::int32_t k : {9, 3, 7, 1, 8, 0, 5, 2, 6, 4}) p.AddGaps(many, k, k + 10);
    SortGapInfo(many);
    for (std::int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(many.Entries[i].Key, i);
        EXPECT_EQ(many.Entries[i].Gaps, i + 10);  // moved whole
    }
}

TEST(AlignerGapProfile, LookupsAndStorage)
{
    iTGapProfile p;
    iTGapInfo a;
    iTGapInfo b;
    EXPECT_EQ(p.IndexOfGapKey(a, 4), -1);
    EXPECT_EQ(p.GapsAt(a, 4), 0);
    EXPECT_EQ(p.AddGaps(a, 4, 0), 0);  // 0 gaps still creates the entry
    EXPECT_EQ(EntriesOf(a), (Entries{{4, 0}}));
    EXPECT_EQ(a.Entries.size(), 2u);  // capacity twice the new count
    p.AddGaps(a, 4, 3);
    p.AddGaps(a, 1, 2);
    p.AddGaps(a, 9, 1);
    EXPECT_EQ(EntriesOf(a), (Entries{{4, 3}, {1, 2}, {9, 1}}));
    // The third key outgrew the two slots, so the storage became twice 3; the second key still
    // fitted.
    EXPECT_EQ(a.Entries.size(), 6u);
    // The shared hint never changes an answer, also when lookups alternate between lists.
    for (std::int32_t k : {0, 1, 2, 3}) p.AddGaps(b, k, 1);
    for (int round = 0; round < 3; ++round)
        for (std::int32_t k : {9, 0, 4, 3, 1, 7}) {
            EXPECT_EQ(p.GapsAt(a, k), k == 4 ? 3 : k == 1 ? 2 : k == 9 ? 1 : 0) << k;
            EXPECT_EQ(p.GapsAt(b, k), k <= 3 ? 1 : 0) << k;
        }
    iTGapInfo c;
    CopyGapInfo(a, c);
    EXPECT_EQ(EntriesOf(c), EntriesOf(a));
    EXPECT_EQ(c.Entries.size(), 3u);  // exactly the source's count
    // Count alone says which entries are live: key 4 is still in the storage, yet the lookup below
    // misses it.
    a.Count = 0;                      // emptied, storage kept
    EXPECT_EQ(a.Entries.size(), 6u);
    EXPECT_EQ(p.IndexOfGapKey(a, 4), -1);
}

TEST(AlignerGapProfile, BuildAlignInfos)
{
    TAlignment alignment;
    for (const char* text : {"a-b", "-ab", "ab--"}) alignment.AddRow(TextRow(text));
    iTGapProfile p;
    p.ResetAlignInfos(3);
    p.BuildAlignInfos(alignment, 1);
    // Three rows give two pairings, as the anchor row 1 is not paired with itself; pairing 1
    // therefore belongs to row 2.
    EXPECT_EQ(p.AlignInfoCount, 2);
    EXPECT_EQ(EntriesOf(p.AnchorGaps), (Entries{{0, 1}, {2, 0}}));
    EXPECT_EQ(EntriesOf(p.AlignInfos[0][0]), EntriesOf(p.AnchorGaps));
    EXPECT_EQ(EntriesOf(p.AlignInfos[0][1]), (Entries{{1, 1}, {0, 0}, {2, 0}}));  // row 0
    EXPECT_EQ(EntriesOf(p.AlignInfos[1][0]), EntriesOf(p.AnchorGaps));
    EXPECT_EQ(EntriesOf(p.AlignInfos[1][1]), (Entries{{2, 2}, {0, 0}}));  // row 2

    // Empties the pairings built above, so the zeros checked after the failure show that a refused
    // anchor row left none behind.
    p.ResetAlignInfos(3);
    try {
        p.BuildAlignInfos(alignment, 3);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Out of bounds: 3 of 3");
    }
    EXPECT_EQ(p.AlignInfoCount, 0);
    EXPECT_EQ(p.AlignInfos[0][1].Count, 0);
}

TEST(AlignerGapProfile, ResetAlignInfosGrowsAndKeepsStorage)
{
    iTGapProfile p;
    p.ResetAlignInfos(2);
    p.AddGaps(p.AlignInfos[1][1], 5, 1);
    p.AddGaps(p.AnchorGaps, 1, 1);
    p.AlignInfoCount = 2;
    p.ResetAlignInfos(1);
    EXPECT_EQ(p.AlignInfos.size(), 2u);  // never shrinks
    EXPECT_EQ(p.AlignInfos[0][1].Count, 0);
    EXPECT_EQ(p.AnchorGaps.Count, 0);
    EXPECT_EQ(p.AlignInfoCount, 0);
    EXPECT_EQ(p.AlignInfos[1][1].Count, 1);  // beyond N: left as it was
    p.ResetAlignInfos(4);
    EXPECT_EQ(p.AlignInfos.size(), 4u);
    EXPECT_EQ(p.AlignInfos[1][1].Count, 0);
    // The two slots date from the single AddGaps above: growing the table kept them and reset just
    // the count.
    EXPECT_EQ(p.AlignInfos[1][1].Entries.size(), 2u);
}
