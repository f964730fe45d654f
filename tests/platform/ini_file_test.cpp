/*
 * Writes configuration texts into a temporary folder and checks what TIniFile reads from them and
 * stores in them. Sections are listed as they stand, duplicates included, while lookups ignore
 * case and use the first section of a name. A missing section or key gives the caller's default,
 * and so does a file that cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunTool.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"

namespace {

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
    // Five headers give five entries: neither the repeated p2 nor P2 is merged, and the blanks
    // inside the brackets stay.
    TIniFile ini(Write("a.ini", "[p2]\nchain=A\n[check_task]\n[ p1 ]\n[P2]\nchain=B\n[p2]\n"));
    std::vector<std::string> expected{"p2", "check_task", " p1 ", "P2", "p2"};
    EXPECT_EQ(ini.ReadSections(), expected);
}

TEST_F(IniFileTest, FirstSectionOfANameSuppliesKeysRegardlessOfCase)
{
    TIniFile ini(Write("a.ini",
                       "; comment\r\n[Sec]\r\n  Key = first value  \r\nkey=second\r\n\r\n[SEC]\r\nother=1\r\n"
                       "[ p1 ]\r\nmodel=7\r\n"));
    // Two lines of this section match the key and the first one wins. Blanks around key and value
    // are dropped, those inside the value stay.
    EXPECT_EQ(ini.ReadString("sec", "KEY", "d"), "first value");
    EXPECT_EQ(ini.ReadString("sec", "other", "d"), "d");  // only in the second section of the name
    EXPECT_EQ(ini.ReadString("missing", "key", "d"), "d");
    EXPECT_EQ(ini.ReadInteger(" p1 ", "model", -1), 7);
    EXPECT_EQ(ini.ReadInteger("p1", "model", -1), -1);  // names are not trimmed
}

TEST_F(IniFileTest, IntegerAndBooleanReadingUseTheNumberConversion)
{
    TIniFile ini(Write("a.ini", "[s]\na=0x10\nb=$10\nc=yes\nd=\ne=-3\nf=0\ng=1\n"));
    EXPECT_EQ(ini.ReadInteger("s", "a", -1), 16);
    EXPECT_EQ(ini.ReadInteger("s", "b", -1), 16);
    // Neither yes nor an empty value is a number, so both give the default.
    EXPECT_EQ(ini.ReadInteger("s", "c", -1), -1);
    EXPECT_EQ(ini.ReadInteger("s", "d", -1), -1);
    EXPECT_EQ(ini.ReadInteger("s", "e", -1), -3);
    EXPECT_FALSE(ini.ReadBool("s", "c", false));
    // The default is true here, so a false answer shows that the stored 0 was used.
    EXPECT_FALSE(ini.ReadBool("s", "f", true));
    EXPECT_TRUE(ini.ReadBool("s", "g", false));
    // Any nonzero number counts as true, here 0x10 = 16.
    EXPECT_TRUE(ini.ReadBool("s", "a", false));
}

TEST_F(IniFileTest, MissingOrUnreadableFileReadsAsEmpty)
{
    TIniFile missing((Dir / "none.ini").string());
    EXPECT_TRUE(missing.ReadSections().empty());
    EXPECT_EQ(missing.ReadString("s", "k", "d"), "d");
    // The path exists but is a folder; the constructor must not raise for it.
    TIniFile directory(Dir.string());
    EXPECT_TRUE(directory.ReadSections().empty());
}

TEST_F(IniFileTest, WriteStringKeepsOtherLinesAndAddsWhatIsMissing)
{
    std::string path = Write("w.ini", "; keep me\n[RasWin]\nexe=old\nother=x\n\n[Z]\nk=v\n");
    TIniFile ini(path);
    // Section and key differ from the file only in case, so the existing line must change. A
    // second section added at the end would leave old as the first match.
    ini.WriteString("raswin", "EXE", "C:\\new.exe");
    ini.WriteString("Z", "added", "1");
    ini.WriteString("New", "exe", "n");
    // A second object reads the file afresh, so the checks see what reached the disk and not the
    // first object's memory.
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
    // The parent folders do not exist, so the file cannot be created.
    TIniFile ini((Dir / "no" / "such" / "dir.ini").string());
    EXPECT_THROW(ini.WriteString("s", "k", "v"), EInOutError);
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
    // The longest entry, for 999999, takes 23 bytes, so 24 for each avoids reallocation while the
    // text grows.
    text.reserve(static_cast<std::size_t>(count) * 24);
    for (int i = 0; i < count; ++i) text += "[p" + std::to_string(i) + "]\nmodel=" + std::to_string(i) + "\n";
    // This repeats p7 in another case: the list grows to count + 1, but p7 must still give 7 and
    // not -7.
    text += "[P7]\nmodel=-7\n";
    TIniFile ini(Write("big.ini", text));
    ASSERT_EQ(ini.ReadSections().size(), static_cast<std::size_t>(count) + 1);
    // Misses are counted, so a broken lookup reports one number and not up to a million failures.
    long long wrong = 0;
    for (int i = 0; i < count; ++i)
        if (ini.ReadInteger("p" + std::to_string(i), "model", -1) != i) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ini.ReadInteger("p7", "model", 0), 7);

    TIniFile small(Write("small.ini", "[a]\nk=1\n[A]\nk=2\n"));
    small.WriteString("added", "k", "v");
    // This must find the section that the previous write added, so the list below holds one added
    // entry, spelled as first written.
    small.WriteString("ADDED", "k2", "v2");
    EXPECT_EQ(small.ReadString("Added", "k2", ""), "v2");
    EXPECT_EQ(small.ReadSections(), (std::vector<std::string>{"a", "A", "added"}));
    EXPECT_EQ(small.ReadString("A", "k", ""), "1");
}

}  // namespace
