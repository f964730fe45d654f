/*
 * Checks the messages raised for a missing path, a directory and a full device, and the CR LF line
 * ends of a completed write.
 */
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
                  // Each line is 16 characters plus CR LF, 180,000 bytes in all. Buffering decides
                  // whether WriteLine or Close meets the error, so both calls stand inside the
                  // lambda.
                  for (int i = 0; i < 10000; ++i) w.WriteLine("define col1 none");
                  w.Close();
              }),
              "Disk full");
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
