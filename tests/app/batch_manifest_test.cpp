#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunTool.h"
#include "TestSupport.h"
#include "app/uBatchManifest.h"

namespace fs = std::filesystem;

namespace {

const std::string Header = "structure\talignment\trow\tchain\tmodel\tlabel\n";

std::string Part(const std::string& structure, const std::string& alignment, const std::string& label)
{
    return structure + "\t" + alignment + "\tr\tA\t\t" + label + "\n";
}

// Alignments and structures interleaved, read through buffers of one record up to all of them:
// the groups in order of first appearance, their lines in manifest order, each line as written.
TEST(ManifestIndex, GroupsByAlignmentThenStructureWhateverTheBuffer)
{
    const std::string dir = MakeTempDir("manifest-index");
    const std::string name = dir + "/m.tsv";
    WriteFile(name, Header + Part("s1", "b", "1") + Part("s2", "a", "2") + Part("s1", "a", "3") +
                        Part("s2", "b", "4") + "\r\n" + Part("s1", "b", "5") + Part("s2", "a", "6") +
                        "s3\tb\trow 7\t\t-1\t7");  // no line end at the end, no chain
    const std::vector<std::string> expected = {"1", "5", "4", "7", "2", "6", "3"};
    for (std::size_t buffer : {1u, 2u, 3u, 100u}) {
        TManifestIndex index(name, buffer);
        ASSERT_EQ(index.Count(), expected.size());
        std::vector<std::string> labels;
        for (std::uint64_t i = 0; i < index.Count(); ++i) labels.push_back(index.Line(i).Label);
        EXPECT_EQ(labels, expected) << "buffer " << buffer;
        EXPECT_EQ(index.AlignmentGroupOf(0), index.AlignmentGroupOf(3));
        EXPECT_NE(index.AlignmentGroupOf(3), index.AlignmentGroupOf(4));
        EXPECT_EQ(index.StructureGroupOf(0), index.StructureGroupOf(1));
        EXPECT_NE(index.StructureGroupOf(1), index.StructureGroupOf(2));
        const TManifestLine last = index.Line(3);
        EXPECT_EQ(last.Structure, "s3");
        EXPECT_EQ(last.Row, "row 7");
        EXPECT_EQ(last.Chain, "-");
        EXPECT_EQ(last.Model, -1);
        EXPECT_EQ(last.LineNumber, 9);
        EXPECT_EQ(index.Line(2).LineNumber, 5);
    }
    fs::remove_all(dir);
}

// The first fault in line order is named, a label used again and a malformed line alike, across
// the runs a small buffer makes.
TEST(ManifestIndex, NamesTheFirstFaultyLine)
{
    const std::string dir = MakeTempDir("manifest-index-bad");
    const std::string name = dir + "/m.tsv";
    const std::string prefix = "manifest '" + name + "', line ";
    struct TCase {
        std::string Body;
        std::string Message;
    };
    const TCase cases[] = {
        {Part("s", "a", "x") + Part("s", "a", "y") + Part("s", "a", "z") + Part("t", "a", "y") +
             Part("t", "a", "x"),
         "5: the label 'y' is already on line 3"},
        {Part("s", "a", "x") + Part("s", "a", "y") + Part("t", "a", "y") + "s\ta\tr\tA\t1a\tw\n",
         "4: the label 'y' is already on line 3"},
        {Part("s", "a", "x") + "s\ta\tr\tA\tw\n" + Part("t", "a", "x"),
         "3: 5 tab-separated fields where the header names 6"},
    };
    for (const TCase& c : cases)
        for (std::size_t buffer : {1u, 2u, 100u}) {
            WriteFile(name, Header + c.Body);
            EXPECT_EQ(MessageOf([&] { TManifestIndex index(name, buffer); }), prefix + c.Message)
                << "buffer " << buffer;
        }
    fs::remove_all(dir);
}

}  // namespace
