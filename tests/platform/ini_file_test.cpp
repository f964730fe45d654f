/*
 * Tests reading and writing of ini files through TIniFile: section and key lookup, number
 * conversion, the state of files that cannot be read, encodings and line ends. Each test writes
 * exact bytes into a folder of its own and opens them by path. Tests of writing then look at the
 * raw file, at a second object opened on the same path, or at the values the first object still
 * holds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "RunTool.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"

namespace {

// Write puts the bytes down unchanged and returns the full path, ready for the TIniFile
// constructor. Using a name again replaces the earlier content, which the loops over several texts
// rely on.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("ini"); }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = (Dir / name).string();
        WriteWholeFile(path, text);
        return path;
    }

    std::filesystem::path Dir;
};

TEST_F(IniFileTest, ListsSectionsInFileOrderWithDuplicatesAndRawNames)
{
    TIniFile ini(Write("a.ini", "[p2]\nchain=A\n[check_task]\n[ p1 ]\n[P2]\nchain=B\n[p2]\n"));
    // The list keeps the spaces inside the brackets and both spellings of p2, although lookups
    // ignore case.
    std::vector<std::string> expected{"p2", "check_task", " p1 ", "P2", "p2"};
    EXPECT_EQ(ini.ReadSections(), expected);
}

TEST_F(IniFileTest, FirstSectionOfANameSuppliesKeysRegardlessOfCase)
{
    TIniFile ini(Write("a.ini",
                       "; comment\r\n[Sec]\r\n  Key = first value  \r\nkey=second\r\n\r\n[SEC]\r\nother=1\r\n"
                       "[ p1 ]\r\nmodel=7\r\n"));
    // Spaces around the key and the value are dropped, and the first of two equal keys wins: "
    // Key = first value  " beats "key=second".
    EXPECT_EQ(ini.ReadString("sec", "KEY", "d"), "first value");
    EXPECT_EQ(ini.ReadString("sec", "other", "d"), "d");  // only in the second section of the name
    EXPECT_EQ(ini.ReadString("missing", "key", "d"), "d");
    EXPECT_EQ(ini.ReadInteger(" p1 ", "model", -1), 7);
    EXPECT_EQ(ini.ReadInteger("p1", "model", -1), -1);  // names are not trimmed
}

TEST_F(IniFileTest, IntegerAndBooleanReadingUseTheNumberConversion)
{
    // Hexadecimal is accepted with 0x or $, so both "0x10" and "$10" give 16. Text that is no
    // number, and an empty value, give the caller's default.
    TIniFile ini(Write("a.ini", "[s]\na=0x10\nb=$10\nc=yes\nd=\ne=-3\nf=0\ng=1\n"));
    EXPECT_EQ(ini.ReadInteger("s", "a", -1), 16);
    EXPECT_EQ(ini.ReadInteger("s", "b", -1), 16);
    EXPECT_EQ(ini.ReadInteger("s", "c", -1), -1);
    EXPECT_EQ(ini.ReadInteger("s", "d", -1), -1);
    EXPECT_EQ(ini.ReadInteger("s", "e", -1), -3);
    // Booleans go through the same conversion: "yes" is no number and yields the default, while
    // any nonzero number such as 16 counts as true.
    EXPECT_FALSE(ini.ReadBool("s", "c", false));
    EXPECT_FALSE(ini.ReadBool("s", "f", true));
    EXPECT_TRUE(ini.ReadBool("s", "g", false));
    EXPECT_TRUE(ini.ReadBool("s", "a", false));
}

TEST_F(IniFileTest, MissingOrUnreadableFileReadsAsEmpty)
{
    TIniFile missing((Dir / "none.ini").string());
    EXPECT_TRUE(missing.ReadSections().empty());
    EXPECT_EQ(missing.ReadString("s", "k", "d"), "d");
    // Opening a folder does not throw from the constructor; it leaves an object without sections.
    TIniFile directory(Dir.string());
    EXPECT_TRUE(directory.ReadSections().empty());
}

// Reading as empty, the two are still told apart, with the cause of an unreadable file.
TEST_F(IniFileTest, StateTellsAMissingFileFromAnUnreadableOne)
{
    // The link names itself, so following it ends in the system's error for too many links.
    std::filesystem::create_symlink("loop.ini", Dir / "loop.ini");
    std::filesystem::create_symlink("/proc/self/mem", Dir / "eio.ini");  // reading it gives EIO
    const std::string file = Write("a.ini", "[s]\nk=v\n");
    const std::string empty = Write("empty.ini", "");
    struct TCase {
        std::string Path;
        TIniFile::TState State;
        std::string Cause;
    };
    const TCase cases[] = {
        {file, TIniFile::TState::Read, ""},
        {empty, TIniFile::TState::Read, ""},
        {(Dir / "none.ini").string(), TIniFile::TState::Missing, ""},
        {(Dir / "no" / "none.ini").string(), TIniFile::TState::Missing, ""},
        {file + "/none.ini", TIniFile::TState::Missing, ""},  // a file where a folder should be
        {"", TIniFile::TState::Missing, ""},
        {Dir.string(), TIniFile::TState::Unreadable, "Is a directory"},
        {(Dir / "loop.ini").string(), TIniFile::TState::Unreadable, "Too many levels of symbolic links"},
        {(Dir / "eio.ini").string(), TIniFile::TState::Unreadable, "Input/output error"},
    };
    // A missing file carries no cause text; only the unreadable state does.
    for (const TCase& c : cases) {
        TIniFile ini(c.Path);
        EXPECT_EQ(ini.State(), c.State) << c.Path;
        EXPECT_EQ(ini.ReadErrorText(), c.Cause) << c.Path;
    }
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::filesystem::permissions(file, std::filesystem::perms::none);
    TIniFile denied(file);
    EXPECT_EQ(denied.State(), TIniFile::TState::Unreadable);
    // This is the system's own wording, unlike "File access denied", which InOutError gives for
    // the same error.
    EXPECT_EQ(denied.ReadErrorText(), "Permission denied");
}

// LF, CR LF and CR alone (classic Mac OS) end lines alike, also mixed in one file; a UTF-8 byte
// order mark is skipped and written back. Text in a wide encoding is recognised, not read.
TEST_F(IniFileTest, LineEndsByteOrderMarkAndWideText)
{
    // The fourth text mixes the forms: its "\n\r" is one line end followed by an empty line, and
    // its last line has no end at all.
    for (const std::string& text :
         {std::string("[a]\nk=1\n[b]\nk=2\n"), std::string("[a]\r\nk=1\r\n[b]\r\nk=2\r\n"),
          std::string("[a]\rk=1\r[b]\rk=2\r"), std::string("[a]\rk=1\r\n[b]\n\rk=2"),
          std::string("\xEF\xBB\xBF[a]\rk=1\r[b]\rk=2\r")}) {
        TIniFile ini(Write("e.ini", text));
        EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"a", "b"})) << testing::PrintToString(text);
        EXPECT_EQ(ini.ReadString("a", "k", ""), "1") << testing::PrintToString(text);
        EXPECT_EQ(ini.ReadString("b", "k", ""), "2") << testing::PrintToString(text);
        EXPECT_EQ(ini.WideEncoding(), "");
    }
    const std::string path = Write("bom.ini", "\xEF\xBB\xBF[a]\rk=1\r");
    // The write reaches the disk within the call, so a temporary object is enough. The whole file
    // then has CR LF ends, also on the line "[a]" that was not changed.
    TIniFile(path).WriteString("a", "k", "2");
    EXPECT_EQ(ReadWholeFile(path), "\xEF\xBB\xBF[a]\r\nk=2\r\n");

    // The explicit lengths keep the zero bytes in the strings. FF FE 00 00 also begins with the
    // UTF-16 mark FF FE, so the longer UTF-32 mark has to be recognised first; without a mark, the
    // position of the zeros around plain characters decides.
    const std::pair<std::string, std::string> wide[] = {
        {std::string("\xFF\xFE[\0a\0]\0", 8), "UTF-16"},
        {std::string("\xFE\xFF\0[\0a\0]", 8), "UTF-16"},
        {std::string("[\0a\0]\0", 6), "UTF-16"},
        {std::string("\0[\0a\0]", 6), "UTF-16"},
        {std::string("\xFF\xFE\0\0[\0\0\0", 8), "UTF-32"},
        {std::string("[\0\0\0a\0\0\0", 8), "UTF-32"},
        {std::string("\0\0\0[\0\0\0a", 8), "UTF-32"},
        {"[caf\xE9]\n", ""},  // Latin-1 is read as bytes
        {"", ""},
    };
    for (const auto& [text, encoding] : wide) {
        TIniFile ini(Write("w.ini", text));
        EXPECT_EQ(ini.WideEncoding(), encoding) << testing::PrintToString(text);
        if (encoding.empty()) continue;
        EXPECT_TRUE(ini.ReadSections().empty());  // not decoded: read as empty
        // The object holds no sections from such a file, so writing it out would wipe the user's
        // text; the write is refused instead.
        EXPECT_THROW(ini.WriteString("a", "k", "v"), EInOutError);
        EXPECT_EQ(ReadWholeFile((Dir / "w.ini").string()), text);  // and never rewritten
    }
}

TEST_F(IniFileTest, WriteStringKeepsOtherLinesAndAddsWhatIsMissing)
{
    std::string path = Write("w.ini", "; keep me\n[RasWin]\nexe=old\nother=x\n\n[Z]\nk=v\n");
    TIniFile ini(path);
    // Section and key are matched without regard to case, so this replaces the line "exe=old"
    // rather than adding a second key.
    ini.WriteString("raswin", "EXE", "C:\\new.exe");
    ini.WriteString("Z", "added", "1");
    ini.WriteString("New", "exe", "n");
    // A second object reads from the disk, which shows that the changes were saved and not just
    // held in memory by the first.
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("RasWin", "exe", ""), "C:\\new.exe");
    EXPECT_EQ(again.ReadString("RasWin", "other", ""), "x");
    EXPECT_EQ(again.ReadString("Z", "k", ""), "v");
    EXPECT_EQ(again.ReadString("Z", "added", ""), "1");
    EXPECT_EQ(again.ReadString("New", "exe", ""), "n");
    EXPECT_NE(ReadWholeFile(path).find("; keep me"), std::string::npos);
}

TEST_F(IniFileTest, FailedWriteRaisesAndLeavesTheValuesAsTheyWere)
{
    TIniFile ini((Dir / "no" / "such" / "dir.ini").string());
    EXPECT_THROW(ini.WriteString("s", "k", "v"), EInOutError);
    // The new value must not stay in memory when saving fails, or the object would report
    // something the file never held.
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
}

}  // namespace

namespace {

// A million sections, every one looked up: a reader that scans the sections for each lookup
// does not finish within the test's time limit. Duplicates keep their first section's keys,
// also for sections that a write adds.
TEST_F(IniFileTest, AMillionSectionsAreEachFoundByName)
{
    const int count = 1000000;
    std::string text;
    // The longest entry, "[p999999]" and "model=999999" with their line ends, takes 23 bytes, so
    // 24 for each section avoids any regrowth.
    text.reserve(static_cast<std::size_t>(count) * 24);
    for (int i = 0; i < count; ++i) text += "[p" + std::to_string(i) + "]\nmodel=" + std::to_string(i) + "\n";
    // This differs from p7 only in case. It adds one to the section count, but a lookup of p7 must
    // still give 7, not -7.
    text += "[P7]\nmodel=-7\n";
    TIniFile ini(Write("big.ini", text));
    ASSERT_EQ(ini.ReadSections().size(), static_cast<std::size_t>(count) + 1);
    // Mismatches are counted and checked once, so a broken lookup gives one failure rather than up
    // to a million.
    long long wrong = 0;
    for (int i = 0; i < count; ++i)
        if (ini.ReadInteger("p" + std::to_string(i), "model", -1) != i) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ini.ReadInteger("p7", "model", 0), 7);

    TIniFile small(Write("small.ini", "[a]\nk=1\n[A]\nk=2\n"));
    small.WriteString("added", "k", "v");
    // The lookup must already know the section added by the line before; otherwise a second
    // "ADDED" section would appear in the list below.
    small.WriteString("ADDED", "k2", "v2");
    EXPECT_EQ(small.ReadString("Added", "k2", ""), "v2");
    EXPECT_EQ(small.ReadSections(), (std::vector<std::string>{"a", "A", "added"}));
    EXPECT_EQ(small.ReadString("A", "k", ""), "1");
}

}  // namespace
