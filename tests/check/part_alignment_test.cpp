#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "alignment/uSequences.h"
#include "check/uPartAlignment.h"
#include "structure/uPDBStructure.h"

namespace {

std::vector<std::string> TextsOf(const TAlignment& a)
{
    std::vector<std::string> texts;
    for (std::int32_t r = 0; r < a.Count(); ++r) texts.push_back(a.Rows(r).Text());
    return texts;
}

// The outcome of one call: the layout, or the message it raised.
struct TOutcome {
    std::string Message;
    TPartAlignment Part;
};

template <class F>
TOutcome OutcomeOf(F&& f)
{
    TOutcome out;
    out.Message = MessageOf([&] { out.Part = f(); });
    return out;
}

// Random alignments with the column ruler (rows of different lengths, upper and lower case,
// gap-only rows; the ruler itself as the named row now and then), random
// chains (unknown residue names, which read as '-', and empty chains) and random scoring,
// including values that make the aligner fail: the small working alignment gives the same
// layout, or the same failure, as the whole alignment, and neither changes the alignment.
TEST(AlignPart, SameLayoutAsTheWholeAlignment)
{
    std::mt19937 rng(14);
    const char* const names[] = {"ALA", "CYS", "ASP", "GLU", "TYR", "HOH", "GLY"};
    int compared = 0, failed = 0, withStructureColumns = 0;
    for (int iter = 0; iter < 5000; ++iter) {
        TAlignment a;
        const auto pick = [&](std::int32_t n) {
            return static_cast<std::int32_t>(rng() % static_cast<unsigned>(n));
        };
        a.Scoring = pick(20) == 0 ? TScoringSystem{-2000000000, 1, 0, 0, 5, -3}
                                  : TScoringSystem{1 + pick(5), pick(3), pick(3), pick(2), 5, -1 - pick(4)};
        const std::int32_t rows = 1 + pick(6);
        const std::int32_t width = 1 + pick(30);
        for (std::int32_t r = 0; r < rows; ++r) {
            std::string text;
            const std::int32_t length = pick(4) == 0 ? pick(width + 1) : width;
            const std::int32_t gapChance = pick(4) == 0 ? 1 : 2 + pick(3);
            for (std::int32_t c = 0; c < length; ++c)
                text += pick(gapChance) == 0 ? '-' : "acdeyACDEY"[pick(10)];
            if (!text.empty()) a.AddRow(TextRow(text, "r" + std::to_string(r)));
        }
        if (a.Count() == 0) continue;
        a.RemoveGapColumns();
        AddRuler(a);
        const std::vector<std::string> before = TextsOf(a);

        TChain chain;
        const std::int32_t residues = pick(8) == 0 ? 0 : 1 + pick(40);
        for (std::int32_t k = 0; k < residues; ++k)
            chain.FindOrAddResidue(names[pick(pick(10) == 0 ? 7 : 5)], k + 1, ' ');
        const std::int32_t named = pick(100) == 0 ? a.Count() : pick(a.Count());  // now and then none

        const TOutcome whole = OutcomeOf([&] { return AlignPartInWholeAlignment(a, named, chain); });
        ASSERT_EQ(TextsOf(a), before) << iter;
        const TOutcome small = OutcomeOf([&] { return AlignPart(a, named, chain); });
        ASSERT_EQ(TextsOf(a), before) << iter;

        ASSERT_EQ(small.Message, whole.Message) << iter;
        if (!whole.Message.empty()) {
            ++failed;
            continue;
        }
        ++compared;
        ASSERT_EQ(small.Part.RowText, whole.Part.RowText) << iter;
        ASSERT_EQ(small.Part.StructureText, whole.Part.StructureText) << iter;
        ASSERT_EQ(small.Part.ColumnOfPosition, whole.Part.ColumnOfPosition) << iter;
        ASSERT_EQ(small.Part.ResidueOfPosition, whole.Part.ResidueOfPosition) << iter;
        for (std::int32_t c : whole.Part.ColumnOfPosition) withStructureColumns += c == 0;
    }
    EXPECT_GT(compared, 3000);  // of 5,000
    EXPECT_GT(failed, 50);
    EXPECT_GT(withStructureColumns, 1000);
}

// A fixed case by hand: the chain's first extra residue takes the named row's gap column, the
// second opens a column of its own; every residue is paired with its residue object.
TEST(AlignPart, FixedCase)
{
    TAlignment a;
    a.Scoring = TScoringSystem{3, 1, 0, 0, 5, -3};
    a.AddRow(TextRow("AC-D", "x"));
    a.AddRow(TextRow("ACYD", "y"));
    AddRuler(a);
    TChain chain;
    for (const char* name : {"ALA", "CYS", "GLU", "GLU", "ASP"})
        chain.FindOrAddResidue(name, chain.Count() + 1, ' ');
    for (bool small : {false, true}) {
        const TPartAlignment p = small ? AlignPart(a, 0, chain) : AlignPartInWholeAlignment(a, 0, chain);
        EXPECT_EQ(p.RowText, "ac--d") << small;
        EXPECT_EQ(p.StructureText, "aceed") << small;
        EXPECT_EQ(p.ColumnOfPosition, (std::vector<std::int32_t>{1, 2, 3, 0, 4})) << small;
        ASSERT_EQ(p.ResidueOfPosition.size(), 5u);
        EXPECT_EQ(p.ResidueOfPosition[0], chain.Residues(0));
        EXPECT_EQ(p.ResidueOfPosition[3], chain.Residues(3));
        EXPECT_EQ(p.ResidueOfPosition[4], chain.Residues(4));
    }
    EXPECT_EQ(MessageOf([&] { AlignPart(a, 2, chain); }),
              MessageOf([&] { AlignPartInWholeAlignment(a, 2, chain); }));
}

}  // namespace
