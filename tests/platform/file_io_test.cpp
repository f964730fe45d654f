#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "RunTool.h"
#include "TestSupport.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"

namespace {

TEST(FileIO, OpenFailuresNameTheirCause)
{
    EXPECT_EQ(MessageOf([] { ReadWholeFile("/nonexistent-colmark/file"); }), "File not found");
    EXPECT_EQ(MessageOf([] { ReadWholeFile(std::filesystem::temp_directory_path().string()); }),
              "File access denied");
    EXPECT_EQ(MessageOf([] { TTextWriter w("/nonexistent-colmark/out.scr"); }), "File not found");
}

TEST(FileIO, AFullDiskIsAnErrorNotATruncation)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(MessageOf([] {
                  TTextWriter w("/dev/full");
                  for (int i = 0; i < 10000; ++i) w.WriteLine("define col1 none");
                  w.Close();
              }),
              "Disk full");
}

TEST(FileIO, FileStartIsTheFirstBytesOrAShorterFileWhole)
{
    const std::string dir = MakeTempDir("file-start");
    const std::string path = dir + "/f.bin";
    const std::string bytes("ab\0cdef", 7);
    WriteWholeFile(path, bytes);
    std::string text = "old";
    EXPECT_TRUE(TryReadFileStart(path, 4, text));
    EXPECT_EQ(text, bytes.substr(0, 4));
    EXPECT_TRUE(TryReadFileStart(path, 100, text));
    EXPECT_EQ(text, bytes);
    EXPECT_FALSE(TryReadFileStart(dir + "/missing", 4, text));
    EXPECT_FALSE(TryReadFileStart(dir, 4, text));
    std::filesystem::remove_all(dir);
}

TEST(FileIO, WriterEndsLinesWithCrLf)
{
    const std::string dir = MakeTempDir("writer");
    const std::string path = dir + "/out.txt";
    {
        TTextWriter w(path);
        w.WriteLine("a");
        w.WriteLine("");
        w.Close();
    }
    EXPECT_EQ(ReadWholeFile(path), "a\r\n\r\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
