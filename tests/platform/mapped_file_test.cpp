// A mapped file's text is the file's own while it is mapped: a change to the file is told, and
// a file cut short under the reader ends the program with a message that names it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RunTool.h"
#include "platform/MappedFile.h"

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;

#if defined(__unix__)

TEST(MappedFile, ChangedTellsARewriteInPlaceNotAnotherFileUnderTheName)
{
    const fs::path dir = MakeTempDir("mapped-changed");
    const std::string path = (dir / "aln.fa").string();
    const auto setTime = [&](int secondsAgo) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    };
    std::ofstream(path, std::ios::binary) << ">a\nACDEFG\n";
    setTime(100);
    {
        const auto mapped = TMappedFile::Open(path);
        ASSERT_TRUE(mapped);
        EXPECT_EQ(mapped->Text(), ">a\nACDEFG\n");
        EXPECT_FALSE(mapped->Changed());
        // Another file put under the name leaves the mapped one as it was.
        std::ofstream(path + ".new", std::ios::binary) << ">b\nWWW\n";
        fs::rename(path + ".new", path);
        EXPECT_FALSE(mapped->Changed());
        EXPECT_EQ(mapped->Text(), ">a\nACDEFG\n");
    }
    setTime(100);
    const auto mapped = TMappedFile::Open(path);
    ASSERT_TRUE(mapped);
    // Written over in place: the same size, another time of change.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << ">c";
    setTime(50);
    EXPECT_TRUE(mapped->Changed());
    fs::remove_all(dir);
}

// A run may hold more structure files than it may have files open.
TEST(MappedFile, MappingsOutnumberTheOpenFilesAllowed)
{
    const fs::path dir = MakeTempDir("mapped-many");
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit low{64, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<std::shared_ptr<const TMappedFile>> mapped;
    for (int i = 0; i < 200; ++i) {
        const std::string path = (dir / (std::to_string(i) + ".pdb")).string();
        std::ofstream(path, std::ios::binary) << "ATOM " << i << "\n";
        mapped.push_back(TMappedFile::Open(path));
        if (!mapped.back()) break;
    }
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(mapped.size(), 200u);
    EXPECT_TRUE(mapped.back());
    fs::remove_all(dir);
}

TEST(MappedFileDeathTest, AFileCutShortUnderTheReaderIsNamed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = MakeTempDir("mapped-cut");
    const std::string path = (dir / "aln.fa").string();
    std::ofstream(path, std::ios::binary) << std::string(3 << 20, 'A');
    EXPECT_EXIT(
        {
            const auto mapped = TMappedFile::Open(path);
            fs::resize_file(path, 100);
            const volatile char last = mapped->Text().back();
            (void)last;
        },
        // The child runs the test again, in a folder of its own.
        ::testing::ExitedWithCode(1),
        "colmark: error: '[^']*/aln.fa' changed while colmark read it: it is shorter now");
    fs::remove_all(dir);
}

#endif

}  // namespace
