/*
 * Runs the built colmark tool as a process of its own in a temporary folder and judges it by exit
 * code, both output streams and the script it leaves behind. The golden cases compare a whole run
 * with stored output, while the smaller tests write a configuration, a structure and an alignment
 * of a few lines and look at single script lines by index. Script lengths follow from 9 lines per
 * alignment column plus 16, with one more line for each residue a part marks. A part that fails
 * shows up on standard output and leaves the exit code at 0; a failure outside the parts gives 1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "PdbText.h"
#include "RunTool.h"

namespace fs = std::filesystem;

namespace {

// Standard error without the tool's summaries and warnings; errors stay.
std::string WithoutNotes(const std::string& text)
{
    // A line is dropped when it starts with "colmark: " but not with "colmark: error", so
    // "colmark: warning: x" goes and both "colmark: error: x" and "colmark: error in r1" stay.
    // getline strips the line end and each kept line gets one back, so a last line without one
    // gains it.
    std::istringstream in(text);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("colmark: ", 0) != 0 || line.rfind("colmark: error", 0) == 0) kept += line + "\n";
    return kept;
}

// The golden cases: real entries and alignments with the output of an independent
// implementation of the same rules.
class GoldenCase : public ::testing::TestWithParam<const char*> {};

// The parameter is a folder name under cases. Its regular files become the working folder of the
// run, and its expected folder holds exit_code, stdout, stderr and out.scr.
TEST_P(GoldenCase, ScriptStdoutStderrAndExitCodeMatchByteForByte)
{
    fs::path source = fs::path(COLMARK_TEST_DATA) / "cases" / GetParam();
    std::string dir = MakeTempDir("golden");
    // The expected folder is not a regular file and is left out, so the run cannot pick up the
    // stored output.
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
    TToolResult r = RunProgram(ColmarkPath(), {}, dir);
    fs::path expected = source / "expected";
    EXPECT_EQ(r.ExitCode, std::stoi(ReadFile((expected / "exit_code").string())));
    EXPECT_EQ(r.Stdout, ReadFile((expected / "stdout").string()));
    // Summaries and warnings come on top of what the rules write to standard error.
    EXPECT_EQ(WithoutNotes(r.Stderr), ReadFile((expected / "stderr").string()));
    std::vector<std::string> got = SplitCrLf(ReadFile(dir + "/out.scr"));
    std::vector<std::string> want = SplitCrLf(ReadFile((expected / "out.scr").string()));
    // The sizes must agree before the loop, which indexes got by the length of want. Comparing
    // line by line makes a failure name the first line that differs.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    fs::remove_all(dir);
}

// A new case needs its folder in the test data and its name in this list.
INSTANTIATE_TEST_SUITE_P(RealData, GoldenCase,
                         ::testing::Values("cytochrome_c_d1yeb", "elastase_1ppg_insertion_codes",
                                           "ferredoxin_1a70", "hemoglobin_2hhb", "hiv_protease_hivp"));

// Runs colmark in a fresh folder holding the given files.
class CheckRunTest : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("checkrun"); }
    void TearDown() override { fs::remove_all(Dir); }
    // An empty pdb or fasta text means that the file is not written, which is how the tests get a
    // missing input. It does not delete a file from an earlier Run in the same test, and out.scr
    // stays as well.
    TToolResult Run(const std::string& ini, const std::string& pdb, const std::string& fasta,
                    const std::vector<std::string>& args = {})
    {
        WriteFile(Dir + "/colmark.ini", ini);
        if (!pdb.empty()) WriteFile(Dir + "/s.pdb", pdb);
        if (!fasta.empty()) WriteFile(Dir + "/a.fasta", fasta);
        return RunProgram(ColmarkPath(), args, Dir);
    }
    std::vector<std::string> Script() { return SplitCrLf(ReadFile(Dir + "/out.scr")); }
    std::string Dir;
};

// Ends inside [check_task] with a line break, so a test can append further keys of that section or
// start part sections right behind it.
const char* const Task = "[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=out.scr\n";

// Reads MKAGW in one-letter code. The numbers cover a negative one, zero, and 52 twice, the second
// time with insertion code A.
std::vector<TRes> ChainA()
{
    return {{"MET", 'A', -1, ' '},
            {"LYS", 'A', 0, ' '},
            {"ALA", 'A', 52, ' '},
            {"GLY", 'A', 52, 'A'},
            {"TRP", 'A', 53, ' '}};
}

// Without parts the script has 9 * 5 + 16 = 61 lines: five column definitions, the empty union,
// five lines that fill the union, then the display commands. Standard output still gets its
// closing empty line.
TEST_F(CheckRunTest, NoPartsGivesTheFixedBlocksOnly)
{
    TToolResult r = Run(Task, AtomLines(ChainA()), ">r1\nMK-AGW\n>r2\nMK-AG-\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    EXPECT_EQ(r.Stderr, "");
    std::vector<std::string> s = Script();
    const std::size_t columns = 5;  // the all-gap column is removed
    ASSERT_EQ(s.size(), 9 * columns + 16);
    EXPECT_EQ(s[0], "define col1 none");
    EXPECT_EQ(s[4], "define col5 none");
    EXPECT_EQ(s[5], "define align none");
    EXPECT_EQ(s[6], "define align align or col1");
    EXPECT_EQ(s[11], "restrict none");
    EXPECT_EQ(s.back(), "cpk 80");
}

TEST_F(CheckRunTest, MarksNegativeNumbersAndDropsInsertionCodes)
{
    // The sections "r1" and "r1 " are two parts that both find row r1, whose header line carries
    // more text after the name. Chain a finds chain A of the structure, but the script repeats the
    // letter as the configuration has it.
    TToolResult r = Run(std::string(Task) + "[r1]\nchain=a\n[r1 ]\nmodel=1\n", AtomLines(ChainA()),
                        ">r1 the row\nMKAGW\n>r2\nMKA--\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    std::vector<std::string> s = Script();
    // The marks start at index 6, behind five column definitions and the empty union, with five
    // lines for each of the two parts.
    std::vector<std::string> marked(s.begin() + 6, s.begin() + 16);
    std::vector<std::string> expected{"define col1 col1 or MET-1:a", "define col2 col2 or LYS0:a",
                                      "define col3 col3 or ALA52:a", "define col4 col4 or GLY52:a",
                                      "define col5 col5 or TRP53:a", "define col1 col1 or MET-1/1",
                                      "define col2 col2 or LYS0/1",  "define col3 col3 or ALA52/1",
                                      "define col4 col4 or GLY52/1", "define col5 col5 or TRP53/1"};
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(s.size(), 9 * 5 + 16 + 10u);
}

// Four of the five parts fail, each for its own reason, and add no script line. The last one finds
// its row despite the leading blank in its name and adds the 5 extra lines.
TEST_F(CheckRunTest, FailedPartsAreReportedAndTheNextPartsStillWork)
{
    std::string ini = std::string(Task) +
                      "[nosuchrow]\nchain=A\n"
                      "[r1]\nchain=Z\n"    // no chain Z
                      "[r1 ]\nmodel=2\n"   // label r1, no model 2
                      "[gaps]\nchain=A\n"  // the named row has no letters
                      "[ r1]\nchain=A\n";
    TToolResult r = Run(ini, AtomLines(ChainA()), ">r1\nMKAGW\n>gaps\n-----\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "error in nosuchrow\r\nerror in r1\r\nerror in r1\r\nerror in gaps\r\n\r\n");
    std::vector<std::string> s = Script();
    ASSERT_EQ(s.size(), 9 * 5 + 16 + 5u);
    EXPECT_EQ(s[6], "define col1 col1 or MET-1:A");
    EXPECT_EQ(s[10], "define col5 col5 or TRP53:A");
}

TEST_F(CheckRunTest, AMissingStructureFileFailsEveryPartOnly)
{
    TToolResult r = Run(std::string(Task) + "[r1]\n[r2]\nchain=B\n", "", ">r1\nMK\n>r2\nMK\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "error in r1\r\nerror in r2\r\n\r\n");
    // The fixed blocks depend on the alignment alone: two columns give 9 * 2 + 16 = 34 lines.
    EXPECT_EQ(Script().size(), 9 * 2 + 16u);
}

TEST_F(CheckRunTest, EmptyScriptNameWritesTheScriptToStandardOutput)
{
    TToolResult r = Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\n[x]\n[r1]\nchain=A\n",
                        AtomLines(ChainA()), ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 0);
    std::vector<std::string> out = SplitCrLf(r.Stdout);
    // Script and messages share one stream here: 61 fixed lines, 5 marks, the error line for x and
    // the empty line make 68.
    ASSERT_EQ(out.size(), 9 * 5 + 16 + 5 + 2u);
    EXPECT_EQ(out[5], "define align none");
    EXPECT_EQ(out[6], "error in x");
    EXPECT_EQ(out[7], "define col1 col1 or MET-1:A");
    EXPECT_EQ(out[12], "define align align or col1");
    EXPECT_EQ(out[17], "");  // the empty line comes after the union block
    EXPECT_EQ(out[18], "restrict none");
}

TEST_F(CheckRunTest, UnionNameKey)
{
    TToolResult r = Run(std::string(Task) + "union_name=aligned\n", AtomLines(ChainA()), ">r1\nMK\n");
    EXPECT_EQ(r.Stderr, "");
    std::vector<std::string> s = Script();
    EXPECT_EQ(s[2], "define aligned none");
    EXPECT_EQ(s[3], "define aligned aligned or col1");
    EXPECT_EQ(s[6], "select aligned");
    EXPECT_EQ(s.back(), "cpk 80");
    EXPECT_EQ(s[s.size() - 2], "select aligned and *.ca");

    // A rejected union name is quoted on standard error and the script falls back to align,
    // without failing the run.
    r = Run(std::string(Task) + "union_name=1bad name\n", AtomLines(ChainA()), ">r1\nMK\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("union_name '1bad name'"), std::string::npos) << r.Stderr;
    EXPECT_EQ(Script()[2], "define align none");
}

TEST_F(CheckRunTest, FailuresOutsideThePartsEndTheRunWithExitCodeOne)
{
    TToolResult r = Run(std::string(Task) + "[r1]\n", AtomLines(ChainA()), "");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: alignment file 'a.fasta': File not found\n");
    EXPECT_FALSE(fs::exists(Dir + "/out.scr"));

    std::string bad = AtomLines(ChainA());
    // Both texts are 11 characters long, so only the serial number field changes and every later
    // column of the line keeps its place.
    bad.replace(bad.find("ATOM      2"), 11, "ATOM     2A");
    // Task names no part, yet the structure is still read and its bad field ends the run.
    r = Run(Task, bad, ">r1\nMK\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: structure file 's.pdb', line 3:    2A is not a valid value\n");

    r = Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=no/such/dir/out.scr\n",
            AtomLines(ChainA()), ">r1\nMK\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: script file 'no/such/dir/out.scr': File not found\n");
}

TEST_F(CheckRunTest, AFullDiskIsAnErrorNeverASilentTruncation)
{
    // /dev/full accepts an open and fails each write for lack of space; where the system has no
    // such device the test is skipped.
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    TToolResult r =
        Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=/dev/full\nquiet=1\n[r1]\n",
            AtomLines(ChainA()), ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: script file '/dev/full': Disk full\n");
    // The script on a full standard output.
    WriteFile(Dir + "/colmark.ini", "[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\n");
    // The last two arguments are the text for standard input and the file that standard output
    // goes to. The structure and alignment are still there from the first run.
    r = RunProgram(ColmarkPath(), {}, Dir, "", "/dev/full");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: script (standard output): Disk full\n");
}

TEST_F(CheckRunTest, EmptyAlignmentNameReadsStandardInput)
{
    // Writes its files itself, because the fixture's Run has no way to hand over standard input.
    WriteFile(Dir + "/colmark.ini", "[check_task]\npdb_file=s.pdb\nscr_file=out.scr\n[r1]\nchain=A\n");
    WriteFile(Dir + "/s.pdb", AtomLines(ChainA()));
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir, ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    EXPECT_EQ(Script().size(), 9 * 5 + 16 + 5u);
}

TEST(CommandLine, HelpAndVersion)
{
    std::string dir = MakeTempDir("cli");
    TToolResult r = RunProgram(ColmarkPath(), {"--help"}, dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stdout.find("Usage: colmark [CONFIG]"), std::string::npos);
    EXPECT_NE(r.Stdout.find("matrix.ini"), std::string::npos);
    r = RunProgram(ColmarkPath(), {"--version"}, dir);
    EXPECT_EQ(r.ExitCode, 0);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(r.Stdout.rfind("colmark 1.", 0), 0u) << r.Stdout;  // the project's version, never "unknown"
    EXPECT_EQ(r.Stdout.find("unknown"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
