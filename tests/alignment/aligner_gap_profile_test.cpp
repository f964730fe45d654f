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

TEST(AlignerGapProfile, GapInfoOfRows)
{
    const std::pair<std::string, Entries> Cases[] = {
        {"ab--c-", {{2, 2}, {3, 1}, {0, 0}}},
        {"abc", {{0, 0}, {3, 0}}},
        {"--ab", {{0, 2}, {2, 0}}},
        {"---", {{0, 3}}},
        {"", {{0, 0}}},
    };
    iTGapProfile P;
    iTGapInfo Info;
    for (const auto& [Text, Expected] : Cases) {
        P.GapInfoOf(*TextRow(Text), Info);  // the list is reused: each call replaces it
        EXPECT_EQ(EntriesOf(Info), Expected) << Text;
    }
}

TEST(AlignerGapProfile, SortColumnOfKeyAndKeyOfColumn)
{
    iTGapProfile P;
    iTGapInfo Info;
    P.GapInfoOf(*TextRow("ab--c-"), Info);
    // ColumnOfKey works on any order.
    const std::int32_t Columns[] = {0, 1, 2, 5};
    for (std::int32_t Key = 0; Key < 4; ++Key) EXPECT_EQ(ColumnOfKey(Info, Key), Columns[Key]) << Key;
    SortGapInfo(Info);
    EXPECT_EQ(EntriesOf(Info), (Entries{{0, 0}, {2, 2}, {3, 1}}));
    const std::int32_t Keys[] = {0, 1, 2, 2, 2, 3, 3, 7};
    for (std::int32_t Column = 0; Column < 8; ++Column)
        EXPECT_EQ(KeyOfColumn(Info, Column), Keys[Column]) << Column;
    EXPECT_EQ(KeyOfColumn(iTGapInfo{}, 5), 5);

    // The quicksort on a longer list in scrambled order.
    iTGapInfo Many;
    for (std::int32_t K : {9, 3, 7, 1, 8, 0, 5, 2, 6, 4}) P.AddGaps(Many, K, K + 10);
    SortGapInfo(Many);
    for (std::int32_t I = 0; I < 10; ++I) {
        EXPECT_EQ(Many.Entries[I].Key, I);
        EXPECT_EQ(Many.Entries[I].Gaps, I + 10);  // moved whole
    }
}

TEST(AlignerGapProfile, LookupsAndStorage)
{
    iTGapProfile P;
    iTGapInfo A;
    iTGapInfo B;
    EXPECT_EQ(P.IndexOfGapKey(A, 4), -1);
    EXPECT_EQ(P.GapsAt(A, 4), 0);
    EXPECT_EQ(P.AddGaps(A, 4, 0), 0);  // 0 gaps still creates the entry
    EXPECT_EQ(EntriesOf(A), (Entries{{4, 0}}));
    EXPECT_EQ(A.Entries.size(), 2u);  // capacity twice the new count
    P.AddGaps(A, 4, 3);
    P.AddGaps(A, 1, 2);
    P.AddGaps(A, 9, 1);
    EXPECT_EQ(EntriesOf(A), (Entries{{4, 3}, {1, 2}, {9, 1}}));
    EXPECT_EQ(A.Entries.size(), 6u);
    // The shared hint never changes an answer, also when lookups alternate between lists.
    for (std::int32_t K : {0, 1, 2, 3}) P.AddGaps(B, K, 1);
    for (int Round = 0; Round < 3; ++Round)
        for (std::int32_t K : {9, 0, 4, 3, 1, 7}) {
            EXPECT_EQ(P.GapsAt(A, K), K == 4 ? 3 : K == 1 ? 2 : K == 9 ? 1 : 0) << K;
            EXPECT_EQ(P.GapsAt(B, K), K <= 3 ? 1 : 0) << K;
        }
    iTGapInfo C;
    CopyGapInfo(A, C);
    EXPECT_EQ(EntriesOf(C), EntriesOf(A));
    EXPECT_EQ(C.Entries.size(), 3u);  // exactly the source's count
    A.Count = 0;                      // emptied, storage kept
    EXPECT_EQ(A.Entries.size(), 6u);
    EXPECT_EQ(P.IndexOfGapKey(A, 4), -1);
}

TEST(AlignerGapProfile, BuildAlignInfos)
{
    TAlignment Alignment;
    for (const char* Text : {"a-b", "-ab", "ab--"}) Alignment.AddRow(TextRow(Text));
    iTGapProfile P;
    P.ResetAlignInfos(3);
    P.BuildAlignInfos(Alignment, 1);
    EXPECT_EQ(P.AlignInfoCount, 2);
    EXPECT_EQ(EntriesOf(P.AnchorGaps), (Entries{{0, 1}, {2, 0}}));
    EXPECT_EQ(EntriesOf(P.AlignInfos[0][0]), EntriesOf(P.AnchorGaps));
    EXPECT_EQ(EntriesOf(P.AlignInfos[0][1]), (Entries{{1, 1}, {0, 0}, {2, 0}}));  // row 0
    EXPECT_EQ(EntriesOf(P.AlignInfos[1][0]), EntriesOf(P.AnchorGaps));
    EXPECT_EQ(EntriesOf(P.AlignInfos[1][1]), (Entries{{2, 2}, {0, 0}}));  // row 2

    P.ResetAlignInfos(3);
    try {
        P.BuildAlignInfos(Alignment, 3);
        FAIL() << "no failure";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Out of bounds: 3 of 3");
    }
    EXPECT_EQ(P.AlignInfoCount, 0);
    EXPECT_EQ(P.AlignInfos[0][1].Count, 0);
}

TEST(AlignerGapProfile, ResetAlignInfosGrowsAndKeepsStorage)
{
    iTGapProfile P;
    P.ResetAlignInfos(2);
    P.AddGaps(P.AlignInfos[1][1], 5, 1);
    P.AddGaps(P.AnchorGaps, 1, 1);
    P.AlignInfoCount = 2;
    P.ResetAlignInfos(1);
    EXPECT_EQ(P.AlignInfos.size(), 2u);  // never shrinks
    EXPECT_EQ(P.AlignInfos[0][1].Count, 0);
    EXPECT_EQ(P.AnchorGaps.Count, 0);
    EXPECT_EQ(P.AlignInfoCount, 0);
    EXPECT_EQ(P.AlignInfos[1][1].Count, 1);  // beyond N: left as it was
    P.ResetAlignInfos(4);
    EXPECT_EQ(P.AlignInfos.size(), 4u);
    EXPECT_EQ(P.AlignInfos[1][1].Count, 0);
    EXPECT_EQ(P.AlignInfos[1][1].Entries.size(), 2u);
}
