#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/RecordSorter.h"

namespace {

// Buffers smaller than, equal to and larger than the input: the runs on disk and their merge
// give the order of a sort in memory, equal keys by line.
TEST(RecordSorter, GivesTheOrderOfAnInMemorySortWhateverTheBuffer)
{
    std::mt19937_64 random(7);
    std::vector<TSortRecord> records;
    for (std::uint32_t line = 1; line <= 5000; ++line)
        records.push_back({random() % 97, random(), line});  // many equal keys
    std::vector<TSortRecord> expected = records;
    std::sort(expected.begin(), expected.end());
    for (std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{1024}, std::size_t{1025},
                               std::size_t{5000}, std::size_t{100000}}) {
        TRecordSorter sorter(buffer);
        for (const TSortRecord& r : records) sorter.Add(r);
        sorter.Finish();
        ASSERT_EQ(sorter.Count(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const TSortRecord& r = sorter.At(i);
            ASSERT_TRUE(r.Key == expected[i].Key && r.Offset == expected[i].Offset &&
                        r.Line == expected[i].Line)
                << "buffer " << buffer << ", place " << i;
        }
        // Read again out of order: a later block, then an earlier one.
        EXPECT_EQ(sorter.At(4999).Line, expected[4999].Line);
        EXPECT_EQ(sorter.At(3).Line, expected[3].Line);
    }
    TRecordSorter empty(4);
    empty.Finish();
    EXPECT_EQ(empty.Count(), 0u);
}

}  // namespace
