// Adding a structure sequence: re-gapping every row through gap lists, and failures that
// leave the alignment as it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "alignment/uAddStructureSequence.h"
#include "alignment/uBlosum62.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

// GapExists 3, GapExtend 1, no end-gap costs, Equal 5, NotEqual -3: the shipped matrix.ini.
TScoringSystem Worked()
{
    return TScoringSystem{3, 1, 0, 0, 5, -3};
}

void Fill(TAlignment& alignment, const std::vector<std::string>& rows)
{
    for (const std::string& text : rows) {
        auto row = std::make_unique<TProteinText>();
        row->AddText(text, 1);
        alignment.AddRow(std::move(row));
    }
    alignment.Scoring = Worked();
}

std::unique_ptr<TPdbProteinText> Structure(const std::string& text)
{
    auto sequence = std::make_unique<TPdbProteinText>();
    sequence->AddText(text, 1);
    return sequence;
}

std::vector<std::string> Texts(const TAlignment& alignment)
{
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < alignment.Count(); ++i) out.push_back(alignment.Rows(i).Text());
    return out;
}

std::string MessageOf(TAlignment& alignment, iTAlignerState& state,
                      std::unique_ptr<TPdbProteinText>& sequence, std::int32_t row)
{
    try {
        AddStructureSequence(alignment, state, sequence, row);
    } catch (const Exception& e) {
        return e.Message();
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
    const Case cases[] = {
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
    iTAlignerState state;  // one state for all cases, as in a run
    for (const Case& c : cases) {
        TAlignment alignment;
        Fill(alignment, c.Rows);
        auto sequence = Structure(c.Structure);
        TPdbProteinText* added = sequence.get();
        AddStructureSequence(alignment, state, sequence, c.Anchor);
        EXPECT_EQ(sequence, nullptr);
        ASSERT_EQ(alignment.Count(), static_cast<std::int32_t>(c.Rows.size()) + 1);
        EXPECT_EQ(&alignment.Rows(alignment.Count() - 1), added);
        EXPECT_EQ(Texts(alignment), c.After) << c.Structure;

        alignment.DeleteRow(alignment.Count() - 1);
        alignment.RemoveGapColumns();
        EXPECT_EQ(Texts(alignment), c.Rows) << c.Structure;
    }
}

TEST(AlignerAddStructure, LoneAnchorRowLosesItsEndGaps)
{
    iTAlignerState state;
    TAlignment alignment;
    Fill(alignment, {"-acde-"});
    auto sequence = Structure("acyyde");
    AddStructureSequence(alignment, state, sequence, 0);
    EXPECT_EQ(Texts(alignment), (std::vector<std::string>{"ac--de", "acyyde"}));
}

TEST(AlignerAddStructure, ProcessWideStateThroughTheAlignment)
{
    TAlignment alignment;
    Fill(alignment, {"ac-de", "acxde", "....."});
    for (int round = 0; round < 2; ++round) {
        auto sequence = Structure(round == 0 ? "acyyde" : "acwde");
        alignment.AddStructureSequence(sequence, 0);
        EXPECT_EQ(alignment.Rows(3).Text(), round == 0 ? "acyyde" : "acwde");
        alignment.DeleteRow(3);
        alignment.RemoveGapColumns();
        EXPECT_EQ(Texts(alignment), (std::vector<std::string>{"ac-de", "acxde", "....."}));
    }
}

// Every failure leaves the rows as they were, and the sequence unadded and the caller's.
// BLOSUM62 goes through the same merge: the start of human beta globin added to two alpha rows
// lands where the curated globin alignment has it (one residue before the alpha chain starts),
// and the other row follows the anchor's gaps.
TEST(AlignerAddStructure, Blosum62ThroughTheSameMerge)
{
    const std::vector<std::string> rows = {"VLSPADK-TNVKAAW", "VLSAADKKTNVKAAW"};
    iTAlignerState state;
    TAlignment alignment;
    Fill(alignment, rows);
    alignment.Scoring = Blosum62Scoring();
    auto sequence = Structure("VHLTPEEKSAVTALW");
    AddStructureSequence(alignment, state, sequence, 0);
    EXPECT_EQ(Texts(alignment),
              (std::vector<std::string>{"-vlspadk-tnvkaaw", "-vlsaadkktnvkaaw", "vhltpeek-savtalw"}));
}

TEST(AlignerAddStructure, FailuresLeaveTheAlignmentAsItWas)
{
    TScoringSystem extreme;  // makes the trace back pass an Impossible candidate
    extreme.GapExists = 0;
    extreme.GapExtend = -1073741823;
    extreme.FlangGapExists = -2147483647 - 1;
    extreme.FlangGapExtend = 0;
    extreme.Equal = -2147483647 - 1;
    extreme.NotEqual = -2147483647 - 1;

    struct FailCase {
        std::vector<std::string> Rows;
        std::int32_t Anchor;
        std::string Structure;
        bool ExtremeScoring;
        std::string Message;
    };
    const FailCase cases[] = {
        {{"ac-de", "acxde", "....."}, -1, "acyyde", false, "Out of bounds: -1 of 3"},
        {{"ac-de", "acxde", "....."}, 3, "acyyde", false, "Out of bounds: 3 of 3"},
        {{"---", "a-c", "..."}, 0, "acyyde", false, "An empty sequence does not allowed in the alignment"},
        {{"a-c", "a-c", "..."}, 0, "", false, "An empty sequence does not allowed in the alignment"},
        {{"a-c", "a-c", "..."}, 0, "--", false, "An empty sequence does not allowed in the alignment"},
        {{"a-b", "-xy", "..."}, 0, "x", true, "Out of bounds: 2 of 1"},
    };
    iTAlignerState state;
    for (const FailCase& c : cases) {
        TAlignment alignment;
        Fill(alignment, c.Rows);
        if (c.ExtremeScoring) alignment.Scoring = extreme;
        auto sequence = Structure(c.Structure);
        sequence->InsertGaps(0, 1);  // the sequence's own layout comes back too
        const std::string sequenceText = sequence->Text();
        EXPECT_EQ(MessageOf(alignment, state, sequence, c.Anchor), c.Message);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->Text(), sequenceText);
        EXPECT_EQ(Texts(alignment), c.Rows);

        // The same alignment and state work normally afterwards.
        alignment.Scoring = Worked();
        auto next = Structure("acd");
        AddStructureSequence(alignment, state, next, 1);
        EXPECT_EQ(alignment.Count(), static_cast<std::int32_t>(c.Rows.size()) + 1);
    }
    // A null sequence is treated as an empty one.
    TAlignment alignment;
    Fill(alignment, {"abc"});
    std::unique_ptr<TPdbProteinText> none;
    EXPECT_EQ(MessageOf(alignment, state, none, 0), "An empty sequence does not allowed in the alignment");
    EXPECT_EQ(alignment.Count(), 1);
}

TEST(AlignerAddStructure, ApplyGapInfoInsertsInKeyOrder)
{
    TProteinText row;
    row.AddText("abcd", 1);
    iTGapProfile p;
    iTGapInfo info;
    p.AddGaps(info, 0, 1);
    p.AddGaps(info, 2, 2);
    p.AddGaps(info, 3, 0);
    p.AddGaps(info, 4, 1);
    ApplyGapInfo(row, info);
    EXPECT_EQ(row.Text(), "-ab--cd-");
}
