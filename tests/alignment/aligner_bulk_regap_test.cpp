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
std::unique_ptr<TRow> RowOf(const std::string& Text)
{
    auto Row = std::make_unique<TRow>();
    for (char C : Text) {
        if (C == '=') {
            Row->InsertGaps(Row->Count(), 1);
        } else if (C == '*') {
            TSequenceItem Item;
            Item.Letter = '-';
            Row->Insert(Row->Count(), &Item);
        } else {
            Row->AddText(std::string(1, C), Row->Count() + 1);
        }
    }
    return Row;
}

// Gaps as '-', items as their letters or '*' for a '-' item.
std::string Layout(const TSequence& Row)
{
    std::string Out;
    for (std::int32_t I = 0; I < Row.Count(); ++I) {
        const TSequenceItem* Item = Row.Items(I);
        Out += Item == nullptr ? '-' : (Item->Letter == '-' ? '*' : Item->Letter);
    }
    return Out;
}

std::string Outcome(TSequence& Row, const std::vector<TGapRun>& Runs, bool Bulk)
{
    std::string Message = "ok";
    try {
        if (Bulk) {
            Row.InsertGapRuns(Runs.data(), Runs.size());
        } else {
            std::int32_t Shift = 0;
            for (const TGapRun& Run : Runs) {
                Row.InsertGaps(Run.Before + Shift, Run.Gaps);
                Shift += Run.Gaps;
            }
        }
    } catch (const Exception& E) {
        Message = E.Message();
    }
    return Message + " " + Layout(Row) + " " + std::to_string(Row.Count()) + "/" +
           std::to_string(Row.Capacity()) + "/" + std::to_string(Row.NonGapCount());
}

std::vector<TGapRun> ReferenceRuns(const TSequence& Row, bool ByLetter)
{
    std::vector<TGapRun> Runs;
    std::int32_t Before = 0;
    for (std::int32_t I = 0; I < Row.Count(); ++I) {
        const bool Gap = ByLetter ? Row.Letters(I) == '-' : Row.Items(I) == nullptr;
        if (!Gap)
            ++Before;
        else if (!Runs.empty() && Runs.back().Before == Before)
            ++Runs.back().Gaps;
        else
            Runs.push_back({Before, 1});
    }
    return Runs;
}

bool SameRuns(const std::vector<TGapRun>& X, const std::vector<TGapRun>& Y)
{
    if (X.size() != Y.size()) return false;
    for (std::size_t I = 0; I < X.size(); ++I)
        if (X[I].Before != Y[I].Before || X[I].Gaps != Y[I].Gaps) return false;
    return true;
}

std::string RandomRowText(std::mt19937& Random, int Length)
{
    const char Kinds[] = "ab-=*";
    std::string Text;
    for (int I = 0; I < Length; ++I) Text += Kinds[Random() % 5];
    return Text;
}

}  // namespace

TEST(AlignerBulkRegap, InsertGapRunsMatchesInsertGapsOneByOne)
{
    struct Case {
        std::string Row;
        std::vector<TGapRun> Runs;
    };
    const Case Cases[] = {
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
    for (const Case& C : Cases) {
        auto Bulk = RowOf(C.Row);
        auto Single = RowOf(C.Row);
        EXPECT_EQ(Outcome(*Bulk, C.Runs, true), Outcome(*Single, C.Runs, false)) << C.Row;
    }

    // Random rows, runs and capacities, in place and growing.
    std::mt19937 Random(7);
    for (int Round = 0; Round < 2000; ++Round) {
        const std::string Text = RandomRowText(Random, static_cast<int>(Random() % 20));
        auto Bulk = RowOf(Text);
        auto Single = RowOf(Text);
        if (Random() % 2 == 0) {
            Bulk->Pack();
            Single->Pack();
        }
        std::vector<TGapRun> Runs;
        std::int32_t Before = 0;
        const int RunCount = static_cast<int>(Random() % 6);
        for (int I = 0; I < RunCount; ++I) {
            Before += static_cast<std::int32_t>(Random() % 4) - (Random() % 10 == 0 ? 3 : 0);
            Runs.push_back({Before, static_cast<std::int32_t>(Random() % 5) - (Random() % 20 == 0 ? 1 : 0)});
        }
        EXPECT_EQ(Outcome(*Bulk, Runs, true), Outcome(*Single, Runs, false)) << Text;
    }
}

TEST(AlignerBulkRegap, GapRunsAndGapListsMatchTheirDefinitions)
{
    std::mt19937 Random(11);
    iTGapProfile P;
    iTGapInfo Info;
    std::vector<TGapRun> Runs;
    for (int Round = 0; Round < 500; ++Round) {
        const std::string Text = RandomRowText(Random, static_cast<int>(Random() % 30));
        auto Row = RowOf(Text);
        for (bool ByLetter : {true, false}) {
            const std::int32_t Counted = Row->GapRuns(ByLetter, Runs);
            EXPECT_TRUE(SameRuns(Runs, ReferenceRuns(*Row, ByLetter))) << Text << ByLetter;
            std::int32_t Expected = 0;
            for (std::int32_t I = 0; I < Row->Count(); ++I)
                Expected += ByLetter ? Row->Letters(I) != '-' : Row->Items(I) != nullptr;
            EXPECT_EQ(Counted, Expected) << Text;
        }

        // The gap list, its entry order and its storage, as built entry by entry.
        iTGapInfo Reference;
        Reference.Entries.resize(Info.Entries.size());
        std::int32_t R = 0;
        for (std::int32_t I = 0; I < Row->Count(); ++I) {
            if (Row->Letters(I) == '-')
                P.AddGaps(Reference, R, 1);
            else
                ++R;
        }
        P.AddGaps(Reference, 0, 0);
        P.AddGaps(Reference, Row->NonGapCount(), 0);
        P.GapInfoOf(*Row, Info);
        ASSERT_EQ(Info.Count, Reference.Count) << Text;
        EXPECT_EQ(Info.Entries.size(), Reference.Entries.size()) << Text;
        for (std::int32_t I = 0; I < Info.Count; ++I) {
            EXPECT_EQ(Info.Entries[I].Key, Reference.Entries[I].Key) << Text;
            EXPECT_EQ(Info.Entries[I].Gaps, Reference.Entries[I].Gaps) << Text;
        }
    }
}

// Rows holding items whose letter is '-' are put back item for item after a failure raised
// once the rows are packed, like the rows read from a file.
TEST(AlignerBulkRegap, FailureRestoresRowsWithDashItems)
{
    TAlignment Alignment;
    const std::string Rows[] = {"a-b", "-*xy", "*b=-", "...."};
    for (const std::string& Text : Rows) Alignment.AddRow(RowOf(Text));
    // Makes the trace back pass an Impossible candidate, which is refused after packing.
    Alignment.Scoring.GapExists = 0;
    Alignment.Scoring.GapExtend = -1073741823;
    Alignment.Scoring.FlangGapExists = -2147483647 - 1;
    Alignment.Scoring.FlangGapExtend = 0;
    Alignment.Scoring.Equal = -2147483647 - 1;
    Alignment.Scoring.NotEqual = -2147483647 - 1;
    iTAlignerState State;
    auto Sequence = RowOf<TPdbProteinText>("=x");
    EXPECT_THROW(AddStructureSequence(Alignment, State, Sequence, 0), Exception);
    ASSERT_NE(Sequence, nullptr);
    EXPECT_EQ(Layout(*Sequence), "-x");
    ASSERT_EQ(Alignment.Count(), 4);
    for (std::int32_t I = 0; I < Alignment.Count(); ++I)
        EXPECT_EQ(Layout(Alignment.Rows(I)), Rows[I] == "*b=-" ? "*b--" : Rows[I]);
}

namespace {

// The widening step by its definition: one lookup per anchor entry and pairing.
void WidenByDefinition(iTAlignerState& State)
{
    State.SortAlignInfos(true);
    for (std::int32_t P = 0; P < State.AlignInfoCount; ++P) {
        iTGapInfo& Own = State.AlignInfos[P][0];
        iTGapInfo& Partner = State.AlignInfos[P][1];
        std::int32_t PartnerEnd = 0;
        for (std::int32_t I = 0; I < Partner.Count; ++I) PartnerEnd += Partner.Entries[I].Gaps;
        if (Partner.Count > 0) PartnerEnd += Partner.Entries[Partner.Count - 1].Key;
        State.ExtraGaps.Count = 0;
        for (std::int32_t I = 0; I < State.AnchorGaps.Count; ++I) {
            const std::int32_t K = State.AnchorGaps.Entries[I].Key;
            const std::int32_t E = State.AnchorGaps.Entries[I].Gaps;
            const std::int32_t D = State.GapsAt(Own, K);
            if (E == D) continue;
            const std::int32_t Column = ColumnOfKey(Own, K) + D;
            if (Column > PartnerEnd) continue;
            State.AddGaps(State.ExtraGaps, KeyOfColumn(Partner, Column), E - D);
        }
        for (std::int32_t I = 0; I < State.ExtraGaps.Count; ++I)
            State.AddGaps(Partner, State.ExtraGaps.Entries[I].Key, State.ExtraGaps.Entries[I].Gaps);
    }
}

// Keys in any order, each once, as lists only ever hold them.
void RandomList(std::mt19937& Random, iTGapProfile& P, iTGapInfo& Info)
{
    Info.Count = 0;
    const int N = static_cast<int>(Random() % 8);
    for (int I = 0; I < N; ++I)
        P.AddGaps(Info, static_cast<std::int32_t>(Random() % 12), static_cast<std::int32_t>(Random() % 4));
}

std::string Dump(const iTGapInfo& Info)
{
    std::string Out = std::to_string(Info.Entries.size()) + ":";
    for (std::int32_t I = 0; I < Info.Count; ++I)
        Out += " " + std::to_string(Info.Entries[I].Key) + "/" + std::to_string(Info.Entries[I].Gaps);
    return Out;
}

}  // namespace

// Shared anchor lists, lists out of order and partner rows of any length give
// the same lists, in the same order and with the same storage, as the definition.
TEST(AlignerBulkRegap, WidenPartnerGapsMatchesItsDefinition)
{
    std::mt19937 Random(5);
    for (int Round = 0; Round < 3000; ++Round) {
        iTAlignerState Fast;
        iTAlignerState Slow;
        const std::int32_t Pairings = 1 + static_cast<std::int32_t>(Random() % 5);
        Fast.ResetAlignInfos(Pairings);
        RandomList(Random, Fast, Fast.AnchorGaps);
        iTGapInfo Shared;
        RandomList(Random, Fast, Shared);
        for (std::int32_t P = 0; P < Pairings; ++P) {
            if (Random() % 3 == 0)
                RandomList(Random, Fast, Fast.AlignInfos[P][0]);
            else
                CopyGapInfo(Shared, Fast.AlignInfos[P][0]);
            RandomList(Random, Fast, Fast.AlignInfos[P][1]);
        }
        Fast.AlignInfoCount = Pairings;
        Slow.AnchorGaps = Fast.AnchorGaps;
        Slow.AlignInfos = Fast.AlignInfos;
        Slow.AlignInfoCount = Pairings;
        WidenPartnerGaps(Fast);
        WidenByDefinition(Slow);
        EXPECT_EQ(Dump(Fast.AnchorGaps), Dump(Slow.AnchorGaps)) << Round;
        for (std::int32_t P = 0; P < Pairings; ++P) {
            EXPECT_EQ(Dump(Fast.AlignInfos[P][0]), Dump(Slow.AlignInfos[P][0])) << Round;
            EXPECT_EQ(Dump(Fast.AlignInfos[P][1]), Dump(Slow.AlignInfos[P][1])) << Round;
        }
    }
}
