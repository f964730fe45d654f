/*
 * Checks how an ini file becomes a run configuration: which file is opened, how keys and sections
 * are parsed, and which problems throw, warn or fall back to defaults. The fixture gives a test
 * its own empty current directory; the test writes files there by relative name, calls Read, and
 * inspects the Run it fills. Read goes through the process-wide command line and current
 * directory, so the order of writing, changing directory and reading matters. The last test needs
 * no files and calls LabelOfSection directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunTool.h"
#include "app/uConfigurationReader.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"

namespace {

// Runs each test in a fresh current directory and restores the old one.
class RunConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be saved before the change below, or TearDown would have no directory to return to.
        Old = std::filesystem::current_path();
        Dir = MakeTempDir("cfg");
        std::filesystem::current_path(Dir);
    }
    void TearDown() override
    {
        // Leave Dir before deleting it; otherwise the process would stand in a removed directory
        // and the next SetUp could not ask for its current path.
        std::filesystem::current_path(Old);
        std::filesystem::remove_all(Dir);
    }
    // Replaces Run as a whole, so a test can rewrite the file and call this again. Without an
    // argument the count is 1, which keeps the null second entry out of the command line.
    void Read(const char* argument = nullptr)
    {
        const char* argv[] = {"colmark", argument};
        SetCommandLine(argument ? 2 : 1, argv);
        Run = ReadRunConfiguration(ConfigurationNameOfCommandLine());
    }
    // The file an output key names, "" when none.
    std::string Output(const char* key) const
    {
        // The first request with the key wins. A request with an empty file name gives the same ""
        // as no request at all.
        for (const TOutputRequest& output : Run.Outputs)
            if (output.Key == key) return output.FileName;
        return "";
    }
    std::filesystem::path Old, Dir;
    TRunConfiguration Run;
};

TEST_F(RunConfigurationTest, DefaultFileAndEveryKey)
{
    // The blanks around "2hhb.pdb" and before "page.html" are deliberate: the expected values have
    // none, so values are trimmed on both sides.
    WriteWholeFile("colmark.ini",
                   "[check_task]\npdb_file = 2hhb.pdb \nfasta_file=globins.fasta\nscr_file=out.scr\nrun=0x1\n"
                   "pdb_lenient=1\n"
                   "dot_is_gap=1\n"
                   "html_file= page.html\n"
                   "[HBA_HUMAN]\nchain=A\nmodel=2\n");
    Read();
    EXPECT_EQ(Run.PdbFileName, "2hhb.pdb");
    EXPECT_EQ(Run.AlignmentFileName, "globins.fasta");
    EXPECT_EQ(Run.ScriptFileName, "out.scr");
    EXPECT_TRUE(Run.RunViewer);
    EXPECT_TRUE(Run.PdbLenient);
    EXPECT_TRUE(Run.DotIsGap);
    EXPECT_EQ(Output("html_file"), "page.html");
    ASSERT_EQ(Run.Parts.size(), 1u);
    EXPECT_EQ(Run.Parts[0].Label, "HBA_HUMAN");
    EXPECT_EQ(Run.Parts[0].ModelNumber, 2);
    EXPECT_EQ(Run.Parts[0].Chain, "A");
}

TEST_F(RunConfigurationTest, ViewingOutputsAreOptionalAndTakenAsWritten)
{
    WriteWholeFile("colmark.ini", "[check_task]\npdb_file=x.pdb\n");
    Read();
    EXPECT_EQ(Output("pymol_file"), "");
    EXPECT_EQ(Output("jmol_file"), "");
    EXPECT_EQ(Output("map_file"), "");
    // Overwrites the same file, so the second Read must show the new keys with nothing kept from
    // the first.
    WriteWholeFile("colmark.ini",
                   "[check_task]\npymol_file = out/view.pml \njmol_file=view.spt\nmap_file=../map.tsv\n"
                   "[pymol_file]\nchain=A\n");
    Read();
    EXPECT_EQ(Output("pymol_file"), "out/view.pml");
    EXPECT_EQ(Output("jmol_file"), "view.spt");
    EXPECT_EQ(Output("map_file"), "../map.tsv");
    // The keys belong to check_task only: a section of that name is still a part.
    ASSERT_EQ(Run.Parts.size(), 1u);
    EXPECT_EQ(Run.Parts[0].Label, "pymol_file");
}

TEST_F(RunConfigurationTest, AbsoluteArgumentIsTakenAsItIsAndARelativeOneBehindTheWorkingDirectory)
{
    std::filesystem::create_directory(Dir / "run");
    WriteWholeFile("run/my.ini", "[check_task]\npdb_file=x.pdb\n");
    Read("run/my.ini");
    EXPECT_EQ(Run.PdbFileName, "x.pdb");
    EXPECT_TRUE(Run.ConfigurationFileFound);
    // A plain string join that adds no separator, so WorkingDirectory() has to end with one
    // itself.
    EXPECT_EQ(Run.ConfigurationPath, WorkingDirectory() + "run/my.ini");
    // Read from another folder, the full path names the same file.
    const std::string full = (Dir / "run" / "my.ini").string();
    std::filesystem::create_directory(Dir / "elsewhere");
    std::filesystem::current_path(Dir / "elsewhere");
    Read(full.c_str());
    EXPECT_EQ(Run.ConfigurationPath, full);
    EXPECT_TRUE(Run.ConfigurationFileFound);
    EXPECT_EQ(Run.PdbFileName, "x.pdb");  // still relative to the current directory when used
    // From Dir/elsewhere this now means elsewhere/run/my.ini, which does not exist; that is
    // reported through the flag, not by an exception.
    Read("run/my.ini");
    EXPECT_FALSE(Run.ConfigurationFileFound);
}

// A file that is there but cannot be read is an error naming it and the cause; only a missing
// one gives every default.
TEST_F(RunConfigurationTest, UnreadableFileIsAnErrorAndAMissingOneIsNot)
{
    std::filesystem::create_directory(Dir / "folder.ini");
    // The target is relative to the link's own folder, so the link points to itself and opening it
    // can never reach a file.
    std::filesystem::create_symlink("loop.ini", Dir / "loop.ini");
    std::filesystem::create_symlink("/proc/self/mem", Dir / "eio.ini");  // reading it gives EIO
    // A regular file used as a folder in "file/none.ini" below: the system reports "not a
    // directory" instead of "no such file", and that must still count as missing.
    WriteWholeFile("file", "");
    const std::pair<const char*, const char*> unreadable[] = {
        {"folder.ini", "Is a directory"},
        {"loop.ini", "Too many levels of symbolic links"},
        {"eio.ini", "Input/output error"}};
    for (const auto& [name, cause] : unreadable) {
        try {
            // Reached without Read because only the exception matters. If nothing is thrown, the
            // next line records the failure and the loop goes on to the other names.
            ReadRunConfiguration(name);
            ADD_FAILURE() << name << " was read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::string("configuration file '") + name + "' cannot be read: " + cause);
        }
    }
    for (const char* name : {"none.ini", "file/none.ini"}) {
        Read(name);
        EXPECT_FALSE(Run.ConfigurationFileFound) << name;
        EXPECT_TRUE(Run.Warnings.empty()) << name;
    }
}

TEST_F(RunConfigurationTest, MissingFileGivesDefaults)
{
    // SetUp left the directory empty, so the default colmark.ini is absent here.
    Read();
    EXPECT_EQ(Run.PdbFileName, "");
    EXPECT_EQ(Run.AlignmentFileName, "");
    EXPECT_EQ(Run.ScriptFileName, "");
    EXPECT_FALSE(Run.RunViewer);
    EXPECT_FALSE(Run.PdbLenient);
    EXPECT_FALSE(Run.DotIsGap);
    EXPECT_EQ(Output("html_file"), "");
    EXPECT_TRUE(Run.Parts.empty());
}

TEST_F(RunConfigurationTest, RunIsTrueOnlyForANonZeroInteger)
{
    // The whole value must be an integer: "1 2" is false although it starts with 1, and words such
    // as "true" do not count.
    const std::pair<const char*, bool> cases[] = {{"1", true},  {"0x1", true},   {"-1", true},
                                                  {"0", false}, {"true", false}, {"yes", false},
                                                  {"", false},  {"1 2", false}};
    for (auto [value, expected] : cases) {
        WriteWholeFile("colmark.ini", std::string("[check_task]\nrun=") + value + "\n");
        Read();
        EXPECT_EQ(Run.RunViewer, expected) << value;
    }
}

TEST_F(RunConfigurationTest, SectionsBecomePartsInFileOrderWithLabelRules)
{
    // 300 characters, over the 255 limit. The distinct first letter shows that the cut keeps the
    // start of the name and drops its end.
    std::string longName(300, 'x');
    longName[0] = 'L';
    WriteWholeFile("colmark.ini",
                   "[p2]\nmodel=7\nchain=ab\n"
                   "[check_task]\nscr_file=s.scr\n"
                   "[ p1 ]\nmodel=0x10\nchain=b\n"
                   "[CHECK_TASK]\n"
                   "[" +
                       longName +
                       "]\nmodel=abc\nchain=\n"
                       "[check_task]\n"
                       "[\tq\t]\nmodel=\n");
    Read();
    EXPECT_EQ(Run.ScriptFileName, "s.scr");
    // Seven section lines, two of them exactly [check_task], leave five parts. ASSERT stops the
    // test here, as the indexing below would otherwise run past the end.
    ASSERT_EQ(Run.Parts.size(), 5u);
    EXPECT_EQ(Run.Parts[0].Label, "p2");
    EXPECT_EQ(Run.Parts[0].ModelNumber, 7);
    EXPECT_EQ(Run.Parts[0].Chain, "ab");  // the whole value, case kept
    EXPECT_EQ(Run.Parts[1].Label, "p1");  // keys read under " p1 ", label trimmed
    EXPECT_EQ(Run.Parts[1].ModelNumber, 16);
    EXPECT_EQ(Run.Parts[1].Chain, "b");
    EXPECT_EQ(Run.Parts[2].Label, "CHECK_TASK");  // only the exact name is skipped
    // No model key at all gives -1; below, "abc" and an empty value give the same.
    EXPECT_EQ(Run.Parts[2].ModelNumber, -1);
    EXPECT_EQ(Run.Parts[2].Chain, "-");
    EXPECT_EQ(Run.Parts[3].Label, longName.substr(0, 255));
    EXPECT_EQ(Run.Parts[3].ModelNumber, -1);
    EXPECT_EQ(Run.Parts[3].Chain, "-");  // empty chain value: no chain given
    EXPECT_EQ(Run.Parts[4].Label, "q");
    EXPECT_EQ(Run.Parts[4].ModelNumber, -1);
}

TEST_F(RunConfigurationTest, CrLfFileIsReadLikeLf)
{
    // A carriage return left on a line would show up as "d1yeb__.pdb\r" in the name or label. The
    // last section has no keys and still becomes a part.
    WriteWholeFile("colmark.ini", "[check_task]\r\npdb_file=d1yeb__.pdb\r\nrun=0\r\n\r\n[d1yeb__.pdb]\r\n");
    Read();
    EXPECT_EQ(Run.PdbFileName, "d1yeb__.pdb");
    ASSERT_EQ(Run.Parts.size(), 1u);
    EXPECT_EQ(Run.Parts[0].Label, "d1yeb__.pdb");
}

// Line ends of every system and a UTF-8 byte order mark read alike; a file read without any
// section is said to be so, by name, and UTF-16 is named as the reason.
TEST_F(RunConfigurationTest, LineEndsAndByteOrderMarkReadAndASectionlessFileIsWarnedAbout)
{
    const std::string lines[] = {"[check_task]", "pdb_file=d1yeb__.pdb", "", "[d1yeb__.pdb]", "chain=A"};
    // Three line ends times two starts make six files with the same expected result.
    for (const std::string end : {"\n", "\r\n", "\r"})
        for (const std::string start : {"", "\xEF\xBB\xBF"}) {
            std::string text = start;
            for (const std::string& line : lines) text += line + end;
            WriteWholeFile("colmark.ini", text);
            Read();
            EXPECT_EQ(Run.PdbFileName, "d1yeb__.pdb") << testing::PrintToString(text);
            ASSERT_EQ(Run.Parts.size(), 1u) << testing::PrintToString(text);
            EXPECT_EQ(Run.Parts[0].Label, "d1yeb__.pdb");
            EXPECT_EQ(Run.Parts[0].Chain, "A");
            EXPECT_TRUE(Run.Warnings.empty());
        }

    // Widens each byte with a zero byte, which is right for ASCII text only. Little-endian "["
    // gives FF FE 5B 00.
    auto utf16 = [](const std::string& text, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        // The braces build a two-character string from a list; a "\0" literal would end at its
        // zero byte and lose it.
        for (char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    const std::string task = "[check_task]\r\npdb_file=x.pdb\r\n";
    const std::string defaults = "; running with every default (no structure, alignment from standard input)";
    // The last entry drops the two mark bytes, so the text starts 5B 00 and has to be recognised
    // as UTF-16 without a mark.
    const std::pair<std::string, std::string> sectionless[] = {
        {"", "holds no [section] line, so nothing in it is read"},
        {"pdb_file=x.pdb\nfasta_file=a.fasta\n", "holds no [section] line, so nothing in it is read"},
        {utf16(task, false), "is UTF-16 text, which is not read: save it as UTF-8 or ASCII"},
        {utf16(task, true), "is UTF-16 text, which is not read: save it as UTF-8 or ASCII"},
        {utf16(task, false).substr(2), "is UTF-16 text, which is not read: save it as UTF-8 or ASCII"},
    };
    for (const auto& [text, problem] : sectionless) {
        WriteWholeFile("my.ini", text);
        Read("my.ini");
        EXPECT_EQ(Run.PdbFileName, "");
        // Comparing the whole vector also proves there is exactly one warning, and it names the
        // file as given on the command line, not by its full path.
        EXPECT_EQ(Run.Warnings, std::vector<std::string>{"configuration file 'my.ini' " + problem + defaults})
            << testing::PrintToString(text);
    }
}

TEST(LabelOfSection, TrimsCodesUpTo32AndCutsTo255)
{
    EXPECT_EQ(LabelOfSection(" \t\x01 seqA \x1f"), "seqA");
    EXPECT_EQ(LabelOfSection("a b"), "a b");
    // Where char is signed, 0xE9 is -23, so a plain signed comparison with 32 would wrongly trim
    // it.
    EXPECT_EQ(LabelOfSection("\xe9t\xe9"), "\xe9t\xe9");  // bytes above 127 are not blanks
    // One character over the limit, the smallest input that is cut.
    EXPECT_EQ(LabelOfSection(std::string(256, 'z')).size(), 255u);
    EXPECT_EQ(LabelOfSection("   "), "");
}

}  // namespace
