#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/stat.h>
#endif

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

// A manifest rewritten in place once it was read (the same size, even under the same time of
// change, other names) raises when a line is read again, instead of running other files in a
// group made for the first ones.
TEST(ManifestIndex, ManifestRewrittenAfterTheFirstPassRaises)
{
    const std::string dir = MakeTempDir("manifest-index-rewritten");
    const std::string name = dir + "/m.tsv";
    for (const bool sameTime : {false, true}) {
        WriteFile(name, Header + Part("s1", "a", "1") + Part("s2", "a", "2"));
        TManifestIndex index(name);
        const auto time = fs::last_write_time(name);
        // Written in place: the index's opening sees the new text.
        std::FILE* file = std::fopen(name.c_str(), "r+b");
        ASSERT_TRUE(file);
        const std::string text = Header + Part("s1", "b", "1") + Part("s2", "c", "2");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        if (sameTime) fs::last_write_time(name, time);
        EXPECT_EQ(MessageOf([&] { index.Line(1); }),
                  "manifest '" + name + "', line 3: changed while the batch ran")
            << (sameTime ? "same time" : "new time");
    }
    fs::remove_all(dir);
}

#ifdef __linux__
// A manifest that cannot be read twice (a pipe, as a shell's process substitution gives) is
// read as the same lines in a file are.
TEST(ManifestIndex, ReadsAManifestFromAPipe)
{
    const std::string dir = MakeTempDir("manifest-index-pipe");
    const std::string name = dir + "/m.fifo";
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    const std::string text = Header + Part("s1", "b", "1") + Part("s2", "a", "2") + Part("s1", "b", "3");
    std::thread writer([&] {
        std::FILE* fifo = std::fopen(name.c_str(), "wb");
        if (!fifo) return;
        std::fwrite(text.data(), 1, text.size(), fifo);
        std::fclose(fifo);
    });
    std::vector<std::string> labels;
    const std::string message = MessageOf([&] {
        TManifestIndex index(name, 1);
        for (std::uint64_t i = 0; i < index.Count(); ++i) labels.push_back(index.Line(i).Label);
    });
    writer.join();
    EXPECT_EQ(message, "");
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "3", "2"}));
    fs::remove_all(dir);
}

// A manifest at fault leaves no file open.
TEST(ManifestIndex, FaultyManifestLeavesNoFileOpen)
{
    const std::string dir = MakeTempDir("manifest-index-open");
    const std::string name = dir + "/m.tsv";
    WriteFile(name, Header + Part("s", "a", "x") + Part("s", "a", "x"));
    const auto open = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    const std::size_t before = open();
    for (int i = 0; i < 3; ++i) EXPECT_NE(MessageOf([&] { TManifestIndex index(name, 1); }), "");
    EXPECT_EQ(open(), before);
    fs::remove_all(dir);
}

// The sort's scratch file goes where TMPDIR says, as sort(1)'s does (a cluster node's /tmp may be
// small); when it cannot be made there, the message names the manifest and the temporary file.
TEST(ManifestIndex, ScratchFileInTmpdir)
{
    const std::string dir = MakeTempDir("manifest-index-tmpdir");
    const std::string name = dir + "/m.tsv";
    WriteFile(name, Header + Part("s", "a", "1") + Part("s", "b", "2") + Part("t", "a", "3"));
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", (dir + "/missing").c_str(), 1);
    const std::string message = MessageOf([&] { TManifestIndex index(name, 1); });
    ::setenv("TMPDIR", (dir).c_str(), 1);
    std::size_t count = 0;
    EXPECT_EQ(MessageOf([&] {
                  TManifestIndex index(name, 1);
                  count = index.Count();
              }),
              "");
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(message, "manifest '" + name + "': the temporary file of the sort: File not found");
    EXPECT_EQ(count, 3u);
    fs::remove_all(dir);
}
#endif

}  // namespace
