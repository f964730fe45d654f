/*
 * Checks how failures of reading and writing whole files turn into messages, and what bytes a text
 * writer leaves on disk. Real paths provoke the common failures, and a table of error numbers
 * covers those that are hard to provoke. Most cases run in a lambda given to MessageOf, whose
 * result is compared with the exact wording.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RunTool.h"
#include "TestSupport.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"

namespace {

TEST(FileIO, OpenFailuresNameTheirCause)
{
    EXPECT_EQ(MessageOf([] { ReadWholeFile("/nonexistent-colmark/file"); }), "File not found");
    EXPECT_EQ(MessageOf([] { ReadWholeFile(std::filesystem::temp_directory_path().string()); }),
              "Is a directory");
    EXPECT_EQ(MessageOf([] { TTextWriter w("/nonexistent-colmark/out.scr"); }), "File not found");
    EXPECT_EQ(MessageOf([] { TTextWriter w(std::filesystem::temp_directory_path().string()); }),
              "Is a directory");
}

TEST(FileIO, EveryErrorSaysItsCauseInWords)
{
    const std::vector<std::pair<int, std::string>> cases{
        {ENOENT, "File not found"},
        {EACCES, "File access denied"},
        {EISDIR, "Is a directory"},
        {EROFS, "Read-only file system"},
        {ENOSPC, "Disk full"},
        {EMFILE, "Too many open files"},
        {ELOOP, "Too many levels of symbolic links"},
        {EBADF, "Bad file descriptor"},
        {EIO, "Input/output error"},
        {EXDEV, "Invalid cross-device link"},
        {EPIPE, "Broken pipe"},
        {EFBIG, "File too large"},
        {ENOMEM, "Out of memory"},
        {ESTALE, std::strerror(ESTALE)},  // the rarer ones in the system's words
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(InOutError(code).Message(), text) << code;
        EXPECT_EQ(InOutError(code).ErrorCode, code);
        // A message must not fall back on a generic "I/O error" text; EIO itself reads
        // "Input/output error", which does not contain it.
        EXPECT_EQ(InOutError(code).Message().find("I/O error"), std::string::npos) << code;
    }
}

TEST(FileIO, AFullDiskIsAnErrorNotATruncation)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(MessageOf([] {
                  TTextWriter w("/dev/full");
                  // Each line takes 18 bytes with its CR LF, 180000 in all. The failure may
                  // surface in WriteLine or only in Close, so both stay inside the lambda.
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
        // An empty line still gets its CR LF, hence two line ends in a row in the expected bytes.
        TTextWriter w(path);
        w.WriteLine("a");
        w.WriteLine("");
        w.Close();
    }
    EXPECT_EQ(ReadWholeFile(path), "a\r\n\r\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
