#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "alignment/uSequences.h"

namespace {

// Random equal-length rows plus a ruler, a random anchor row and structure sequence: a
// successful add keeps every row equally long and deleting the new row with the gap-only
// columns gives back the rows; a failed add leaves them untouched.
TEST(AlignerRandomAdd, AddedRowComesOutCleanlyAndFailuresChangeNothing)
{
    std::mt19937 rng(7);
    int added = 0, failed = 0;
    for (int iter = 0; iter < 3000; ++iter) {
        const int width = 1 + static_cast<int>(rng() % 12), rows = 1 + static_cast<int>(rng() % 4);
        TAlignment a;
        a.Scoring = TScoringSystem{rng() % 2 ? 3 : -5, 1, 0, static_cast<std::int32_t>(rng() % 2), 5, -3};
        for (int r = 0; r < rows; ++r) {
            std::string text;
            for (int c = 0; c < width; ++c) text += rng() % 3 == 0 ? '-' : "acde"[rng() % 4];
            a.AddRow(TextRow(text));
        }
        a.AddRow(TextRow(std::string(static_cast<std::size_t>(width), '.')));
        a.RemoveGapColumns();
        std::vector<std::string> before;
        for (std::int32_t r = 0; r < a.Count(); ++r) before.push_back(a.Rows(r).Text());

        auto sequence = std::make_unique<TPdbProteinText>();
        std::string letters;
        for (int i = 1 + static_cast<int>(rng() % 10); i > 0; --i) letters += "acdey"[rng() % 5];
        sequence->AddText(letters, 1);
        const std::int32_t anchor = static_cast<std::int32_t>(rng() % static_cast<unsigned>(rows));

        std::string message = MessageOf([&] { a.AddStructureSequence(sequence, anchor); });
        if (!message.empty()) {
            ++failed;
            EXPECT_EQ(message, "An empty sequence does not allowed in the alignment") << iter;
            ASSERT_NE(sequence, nullptr) << iter;  // still the caller's
            ASSERT_EQ(a.Count(), static_cast<std::int32_t>(before.size())) << iter;
            for (std::int32_t r = 0; r < a.Count(); ++r) ASSERT_EQ(a.Rows(r).Text(), before[r]) << iter;
            continue;
        }
        ++added;
        ASSERT_EQ(sequence, nullptr) << iter;
        const std::int32_t length = a.Rows(a.Count() - 2).Count();
        for (std::int32_t r = 0; r < a.Count(); ++r)
            ASSERT_EQ(a.Rows(r).Count(), length) << iter << " row " << r;
        ASSERT_EQ(a.Rows(a.Count() - 1).NonGapCount(), static_cast<std::int32_t>(letters.size())) << iter;
        a.DeleteRow(a.Count() - 1);
        a.RemoveGapColumns();
        for (std::int32_t r = 0; r < a.Count(); ++r) ASSERT_EQ(a.Rows(r).Text(), before[r]) << iter;
    }
    EXPECT_GT(added, 2000);
    EXPECT_GT(failed, 0);  // anchor rows made only of gaps occur
}

}  // namespace
