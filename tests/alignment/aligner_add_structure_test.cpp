// Adding a structure sequence: re-gapping every row through gap lists, and failures that
// leave the alignment as it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "alignment/uAddStructureSequence.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

// GapExists 3, GapExtend 1, no end-gap costs, Equal 5, NotEqual -3: the shipped matrix.ini.
TScoringSystem Worked()
{
    return TScoringSystem{3, 1, 0, 0, 5, -3};
}

void Fill(TAlignment& Alignment, const std::vector<std::string>& Rows)
{
    for (const std::string& Text : Rows) {
        auto Row = std::make_unique<TProteinText>();
        Row->AddText(Text, 1);
        Alignment.AddRow(std::move(Row));
    }
    Alignment.Scoring = Worked();
}

std::unique_ptr<TPdbProteinText> Structure(const std::string& Text)
{
    auto Sequence = std::make_unique<TPdbProteinText>();
    Sequence->AddText(Text, 1);
    return Sequence;
}

std::vector<std::string> Texts(const TAlignment& Alignment)
{
    std::vector<std::string> Out;
    for (std::int32_t I = 0; I < Alignment.Count(); ++I) Out.push_back(Alignment.Rows(I).Text());
    return Out;
}

std::string MessageOf(TAlignment& Alignment, iTAlignerState& State,
                      std::unique_ptr<TPdbProteinText>& Sequence, std::int32_t Row)
{
    try {
        AddStructureSequence(Alignment, State, Sequence, Row);
    } catch (const Exception& E) {
        return E.Message();
    }
    return "no failure";
}

struct Case {
    std::vector<std::string> Rows;
    std::int32_t Anchor;
    std::string Structure;
    std::vector<std::string> After;  // the old rows, then the new one
};

}  // namespace

TEST(AlignerAddStructure, WorkedExamplesAndUndo)
{
    const Case Cases[] = {
        {{"ac-de", "acxde", "....."}, 0, "acyyde", {"ac--de", "acx-de", "...-..", "acyyde"}},
        {{"ac--de", "acxyde", "......"}, 0, "acwde", {"ac--de", "acxyde", "......", "acw-de"}},
        {{"ka--d", "ka-cd", "kabcd", "....."},
         0,
         "kawxyd",
         {"ka---d", "ka-c-d", "kabc-d", "....-.", "kawxyd"}},
        {{"ac-de", "acxde", "....."}, 1, "acyyde", {"ac---de", "acx--de", "...--..", "ac-yyde"}},
        // Rows of different lengths: a row that ends before a grown run receives nothing
        // there (past its end it reads as gaps already); longer rows stay in register.
        {{"ac-de", "ac", "acxdeff", "......."},
         0,
         "acyyde",
         {"ac--de", "ac", "acx-deff", "...-....", "acyyde"}},
        // A row that ends exactly where the run grows receives the gaps at its end, as equal rows do.
        {{"ac-de", "ac-", "acx", "......"}, 0, "acyyde", {"ac--de", "ac--", "acx-", "...-...", "acyyde"}},
    };
    iTAlignerState State;  // one state for all cases, as in a run
    for (const Case& C : Cases) {
        TAlignment Alignment;
        Fill(Alignment, C.Rows);
        auto Sequence = Structure(C.Structure);
        TPdbProteinText* Added = Sequence.get();
        AddStructureSequence(Alignment, State, Sequence, C.Anchor);
        EXPECT_EQ(Sequence, nullptr);
        ASSERT_EQ(Alignment.Count(), static_cast<std::int32_t>(C.Rows.size()) + 1);
        EXPECT_EQ(&Alignment.Rows(Alignment.Count() - 1), Added);
        EXPECT_EQ(Texts(Alignment), C.After) << C.Structure;

        Alignment.DeleteRow(Alignment.Count() - 1);
        Alignment.RemoveGapColumns();
        EXPECT_EQ(Texts(Alignment), C.Rows) << C.Structure;
    }
}

TEST(AlignerAddStructure, LoneAnchorRowLosesItsEndGaps)
{
    iTAlignerState State;
    TAlignment Alignment;
    Fill(Alignment, {"-acde-"});
    auto Sequence = Structure("acyyde");
    AddStructureSequence(Alignment, State, Sequence, 0);
    EXPECT_EQ(Texts(Alignment), (std::vector<std::string>{"ac--de", "acyyde"}));
}

TEST(AlignerAddStructure, ProcessWideStateThroughTheAlignment)
{
    TAlignment Alignment;
    Fill(Alignment, {"ac-de", "acxde", "....."});
    for (int Round = 0; Round < 2; ++Round) {
        auto Sequence = Structure(Round == 0 ? "acyyde" : "acwde");
        Alignment.AddStructureSequence(Sequence, 0);
        EXPECT_EQ(Alignment.Rows(3).Text(), Round == 0 ? "acyyde" : "acwde");
        Alignment.DeleteRow(3);
        Alignment.RemoveGapColumns();
        EXPECT_EQ(Texts(Alignment), (std::vector<std::string>{"ac-de", "acxde", "....."}));
    }
}

// Every failure leaves the rows as they were, and the sequence unadded and the caller's.
TEST(AlignerAddStructure, FailuresLeaveTheAlignmentAsItWas)
{
    TScoringSystem Extreme;  // makes the trace back pass an Impossible candidate
    Extreme.GapExists = 0;
    Extreme.GapExtend = -1073741823;
    Extreme.FlangGapExists = -2147483647 - 1;
    Extreme.FlangGapExtend = 0;
    Extreme.Equal = -2147483647 - 1;
    Extreme.NotEqual = -2147483647 - 1;

    struct FailCase {
        std::vector<std::string> Rows;
        std::int32_t Anchor;
        std::string Structure;
        bool ExtremeScoring;
        std::string Message;
    };
    const FailCase Cases[] = {
        {{"ac-de", "acxde", "....."}, -1, "acyyde", false, "Out of bounds: -1 of 3"},
        {{"ac-de", "acxde", "....."}, 3, "acyyde", false, "Out of bounds: 3 of 3"},
        {{"---", "a-c", "..."}, 0, "acyyde", false, "An empty sequence does not allowed in the alignment"},
        {{"a-c", "a-c", "..."}, 0, "", false, "An empty sequence does not allowed in the alignment"},
        {{"a-c", "a-c", "..."}, 0, "--", false, "An empty sequence does not allowed in the alignment"},
        {{"a-b", "-xy", "..."}, 0, "x", true, "Out of bounds: 2 of 1"},
    };
    iTAlignerState State;
    for (const FailCase& C : Cases) {
        TAlignment Alignment;
        Fill(Alignment, C.Rows);
        if (C.ExtremeScoring) Alignment.Scoring = Extreme;
        auto Sequence = Structure(C.Structure);
        Sequence->InsertGaps(0, 1);  // the sequence's own layout comes back too
        const std::string SequenceText = Sequence->Text();
        EXPECT_EQ(MessageOf(Alignment, State, Sequence, C.Anchor), C.Message);
        ASSERT_NE(Sequence, nullptr);
        EXPECT_EQ(Sequence->Text(), SequenceText);
        EXPECT_EQ(Texts(Alignment), C.Rows);

        // The same alignment and state work normally afterwards.
        Alignment.Scoring = Worked();
        auto Next = Structure("acd");
        AddStructureSequence(Alignment, State, Next, 1);
        EXPECT_EQ(Alignment.Count(), static_cast<std::int32_t>(C.Rows.size()) + 1);
    }
    // A null sequence is treated as an empty one.
    TAlignment Alignment;
    Fill(Alignment, {"abc"});
    std::unique_ptr<TPdbProteinText> None;
    EXPECT_EQ(MessageOf(Alignment, State, None, 0), "An empty sequence does not allowed in the alignment");
    EXPECT_EQ(Alignment.Count(), 1);
}

TEST(AlignerAddStructure, ApplyGapInfoInsertsInKeyOrder)
{
    TProteinText Row;
    Row.AddText("abcd", 1);
    iTGapProfile P;
    iTGapInfo Info;
    P.AddGaps(Info, 0, 1);
    P.AddGaps(Info, 2, 2);
    P.AddGaps(Info, 3, 0);
    P.AddGaps(Info, 4, 1);
    ApplyGapInfo(Row, Info);
    EXPECT_EQ(Row.Text(), "-ab--cd-");
}
