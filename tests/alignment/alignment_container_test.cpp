/*
 * Exercises TAlignment as a table of text rows: growth and clearing, bounds and their messages,
 * deletion of rows and columns, and removal of columns that hold only gaps. Fill turns strings
 * into rows and Texts reads them back, so expected results can be written as plain text. A gap
 * comes in two kinds, a missing item (nullptr) and an item whose letter is '-'; both read as '-',
 * but NonGapCount counts the second. RemoveGapColumns is checked on fixed cases and, for random
 * rows, against RemoveGapColumnsOneByOne.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

// An alignment of text rows; '*' stands for an item whose letter is '-' (a structure residue
// without a one-letter code). Rows without one are filled by AddText when byText is set, so
// both ways items enter a row are covered.
void Fill(TAlignment& a, const std::vector<std::string>& texts, bool byText = false)
{
    for (const auto& text : texts) {
        auto row = std::make_unique<TSequence>();
        if (byText && text.find('*') == std::string::npos) {
            row->AddText(text, 0);
            a.AddRow(std::move(row));
            continue;
        }
        for (char c : text) {
            if (c == '-') {
                row->Insert(row->Count(), nullptr);
            } else {
                TSequenceItem item;
                item.Letter = c == '*' ? '-' : c;
                // Numbers follow the column, counted from 0 with gaps included. The random test
                // relies on AddText(text, 0) numbering alike, because it fills one copy that way
                // and compares the Numbers.
                item.Number = row->Count();
                row->Insert(row->Count(), &item);
            }
        }
        a.AddRow(std::move(row));
    }
}

std::vector<std::string> Texts(const TAlignment& a)
{
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < a.Count(); ++i) texts.push_back(a.Rows(i).Text());
    return texts;
}

// The one-column-at-a-time rule, kept here as the reference for RemoveGapColumns.
void RemoveGapColumnsOneByOne(TAlignment& a)
{
    std::int32_t w = a.Width();
    std::int32_t p = 0;
    // After a deletion the next column has moved into p, so p advances only past a column that
    // stays. For "a--b", p = 1 deletes twice before it reaches b.
    while (p < w) {
        if (a.IsGapColumn(p)) {
            a.DeleteColumn(p);
            --w;
        } else {
            ++p;
        }
    }
}

}  // namespace

TEST(AlignmentContainer, NewAlignmentIsEmpty)
{
    TAlignment a;
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Width(), 0);
    // With no rows there is no item in the column, and that is enough for a gap column.
    EXPECT_TRUE(a.IsGapColumn(0));
    EXPECT_EQ(a.Scoring.GapExists, 0);
    EXPECT_EQ(a.Scoring.NotEqual, 0);
    a.RemoveGapColumns();  // nothing to do, no failure
    EXPECT_EQ(a.Count(), 0);
}

TEST(AlignmentContainer, RowCapacityDoublesAgainstTheNewCount)
{
    TAlignment a;
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < 7; ++i) {
        a.AddRow(TextRow("a"));
        capacities.push_back(a.Capacity());
    }
    // Growth sets the capacity to twice the new count: the first row gives 2, the third 2 * 3 = 6,
    // the seventh 2 * 7 = 14.
    EXPECT_THAT(capacities, testing::ElementsAre(2, 2, 6, 6, 6, 6, 14));
    a.Scoring.Equal = 5;
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Scoring.Equal, 5);
}

TEST(AlignmentContainer, RowAndItemBounds)
{
    TAlignment a;
    a.AddRow(TextRow("ab", "r0"));
    a.AddRow(TextRow("c-d", "r1"));
    EXPECT_EQ(MessageOf([&] { a.Rows(2); }), "Out of bounds: 2 of 2");
    EXPECT_EQ(MessageOf([&] { a.Rows(-1); }), "Out of bounds: -1 of 2");
    EXPECT_EQ(MessageOf([&] { a.Items(2, 0); }), "Out of bounds: 2 of 2");
    // The same message as above from a different check: there row 2 was tested against the 2 rows,
    // here position 2 against the 2 items of row 0.
    EXPECT_EQ(MessageOf([&] { a.Items(0, 2); }), "Out of bounds: 2 of 2");
    EXPECT_EQ(MessageOf([&] { a.Items(1, -1); }), "Out of bounds: -1 of 3");
    EXPECT_EQ(a.Items(1, 1), nullptr);
    EXPECT_EQ(a.Items(1, 2)->Letter, 'd');
    EXPECT_EQ(a.Rows(1).Name, "r1");
    EXPECT_EQ(MessageOf([&] { a.AddRow(nullptr); }), "Cannot add a missing row");
    EXPECT_EQ(a.Count(), 2);
}

TEST(AlignmentContainer, DeleteRow)
{
    TAlignment a;
    for (const char* name : {"r0", "r1", "r2"}) a.AddRow(TextRow("a", name));
    EXPECT_EQ(MessageOf([&] { a.DeleteRow(-1); }), "Wrong sequence index");
    EXPECT_EQ(MessageOf([&] { a.DeleteRow(3); }), "Wrong sequence index");
    EXPECT_EQ(a.Count(), 3);
    a.DeleteRow(1);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Rows(0).Name, "r0");
    EXPECT_EQ(a.Rows(1).Name, "r2");
    a.DeleteRow(a.Count() - 1);
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Rows(0).Name, "r0");
    EXPECT_EQ(a.Capacity(), 6);  // deleting keeps the slots
}

TEST(AlignmentContainer, WidthCountsGaps)
{
    TAlignment a;
    Fill(a, {"abc", "a"});
    EXPECT_EQ(a.Width(), 3);
    EXPECT_FALSE(a.IsGapColumn(1));
    EXPECT_FALSE(a.IsGapColumn(2));
    // Columns outside the width, on either side, hold no item; they read as gap columns and raise
    // nothing.
    EXPECT_TRUE(a.IsGapColumn(3));
    EXPECT_TRUE(a.IsGapColumn(-1));
    a.RemoveGapColumns();
    EXPECT_THAT(Texts(a), testing::ElementsAre("abc", "a"));
    TAlignment b;
    Fill(b, {"a", "b----"});
    EXPECT_EQ(b.Width(), 5);
}

TEST(AlignmentContainer, DeleteColumn)
{
    TAlignment a;
    Fill(a, {"abc", "d-", "e"});
    EXPECT_EQ(MessageOf([&] { a.DeleteColumn(-1); }), "Negative column index");
    // An index at the width is accepted and changes nothing, while a negative one raises.
    a.DeleteColumn(a.Width());
    EXPECT_THAT(Texts(a), testing::ElementsAre("abc", "d-", "e"));
    a.DeleteColumn(1);
    EXPECT_THAT(Texts(a), testing::ElementsAre("ac", "d", "e"));
    EXPECT_EQ(a.Rows(0).NonGapCount(), 2);
    // Row 1 loses only a gap, so its count stays 1, while row 0 loses a letter and falls from 3 to
    // 2. Row 2 has no column 1 and keeps its text.
    EXPECT_EQ(a.Rows(1).NonGapCount(), 1);
    a.DeleteColumn(0);
    EXPECT_THAT(Texts(a), testing::ElementsAre("c", "", ""));
    EXPECT_EQ(a.Rows(2).NonGapCount(), 0);
}

TEST(AlignmentContainer, RemoveGapColumnsCases)
{
    struct Case {
        std::vector<std::string> before, after;
    };
    const std::vector<Case> cases{
        {{"a-c", "--d"}, {"ac", "-d"}},
        {{"ab--", "c---"}, {"ab", "c-"}},       // trailing gap columns
        {{"a--b", "c--d"}, {"ab", "cd"}},       // adjacent gap columns
        {{"--a", "---"}, {"a", "-"}},           // leading gap columns
        {{"a*-b", "--*c"}, {"ab", "-c"}},       // items with letter '-' read as gaps
        {{"ab", "cd"}, {"ab", "cd"}},           // nothing to remove
        {{"---", "-"}, {"", ""}},               // every column goes
        {{"-a", "", "--b-"}, {"a", "", "-b"}},  // rows of different lengths
    };
    for (const auto& c : cases) {
        TAlignment a;
        Fill(a, c.before);
        std::int32_t width = a.Width();
        a.RemoveGapColumns();
        EXPECT_EQ(Texts(a), c.after) << testing::PrintToString(c.before);
        EXPECT_LE(a.Width(), width);
        for (std::int32_t p = 0; p < a.Width(); ++p) EXPECT_FALSE(a.IsGapColumn(p));
    }
}

TEST(AlignmentContainer, GapColumnItemIsFreedAndUncounted)
{
    TAlignment a;
    Fill(a, {"ab*c", "de-f"});
    EXPECT_EQ(a.Rows(0).NonGapCount(), 4);
    // Column 2 holds the '*' item above a gap. The item is one of the 4 counted in row 0, yet its
    // letter still makes this a gap column.
    EXPECT_TRUE(a.IsGapColumn(2));
    a.RemoveGapColumns();
    EXPECT_EQ(a.Rows(0).Text(), "abc");
    EXPECT_EQ(a.Rows(0).NonGapCount(), 3);
    // c moves from column 3 to column 2 but keeps the Number it was given.
    EXPECT_EQ(a.Rows(0).Items(2)->Number, 3);
}

TEST(AlignmentContainer, RemoveGapColumnsAgreesWithColumnByColumnRule)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        int rows = std::uniform_int_distribution<int>(0, 6)(rng);
        int maxLen = std::uniform_int_distribution<int>(0, 30)(rng);
        // Mostly gaps, so that gap columns, adjacent ones and whole-gap rows are common.
        double letterRate = std::uniform_real_distribution<double>(0.0, 0.6)(rng);
        std::vector<std::string> texts;
        for (int r = 0; r < rows; ++r) {
            int len = std::uniform_int_distribution<int>(0, maxLen)(rng);
            std::string t;
            for (int i = 0; i < len; ++i) {
                double x = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
                t += x < letterRate ? static_cast<char>('a' + i % 26) : (x < letterRate + 0.05 ? '*' : '-');
            }
            texts.push_back(t);
        }
        TAlignment fast, slow;
        // Odd rounds fill the fast copy through AddText where a row has no '*', while the slow
        // copy goes through Insert, so the two ways in are compared as well.
        Fill(fast, texts, round % 2 == 1);
        Fill(slow, texts);
        fast.RemoveGapColumns();
        RemoveGapColumnsOneByOne(slow);
        ASSERT_EQ(Texts(fast), Texts(slow)) << testing::PrintToString(texts);
        ASSERT_EQ(fast.Width(), slow.Width());
        for (std::int32_t r = 0; r < fast.Count(); ++r) {
            const TSequence& f = fast.Rows(r);
            const TSequence& s = slow.Rows(r);
            ASSERT_EQ(f.NonGapCount(), s.NonGapCount());
            for (std::int32_t p = 0; p < f.Count(); ++p) {
                // Text shows a missing item and a '-' item alike, so the items themselves have to
                // be compared.
                ASSERT_EQ(f.Items(p) == nullptr, s.Items(p) == nullptr);
                if (f.Items(p)) {
                    ASSERT_EQ(f.Items(p)->Number, s.Items(p)->Number);
                }
            }
        }
    }
}
