/*
 * Runs the colmark program in temporary folders and compares its exit code, standard output,
 * standard error and written files with what is expected. The parameterized tests and CaseVariant
 * start from case folders on disk, the latter with some files swapped; CheckRunTest writes small
 * inputs itself. In these the settings travel through a colmark.ini in the folder the program
 * starts in, and the script is read back from out.scr or from standard output. Script positions
 * are worked out from the column count, so a change in the script's layout touches many tests at
 * once. The last two tests check the command line's own texts, and one of them holds --help and
 * the README to the key list compiled into the tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "Gzip.h"
#include "PdbText.h"
#include "RunTool.h"
#include "app/uConfigurationKeys.h"

namespace fs = std::filesystem;

namespace {

// The golden cases: real entries and alignments with the output of an independent
// implementation of the same rules.
class GoldenCase : public ::testing::TestWithParam<const char*> {};

// Copies the case into a scratch folder, runs colmark there without arguments and compares all
// four results with the files under expected/. The case folder itself is only read, so the outputs
// of a run never land among the test data.
TEST_P(GoldenCase, ScriptStdoutStderrAndExitCodeMatchByteForByte)
{
    fs::path source = fs::path(COLMARK_TEST_DATA) / "cases" / GetParam();
    std::string dir = MakeTempDir("golden");
    // The iterator does not descend and directories are skipped, so expected/ stays behind and the
    // run cannot pick up the wanted output.
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
    TToolResult r = RunProgram(ColmarkPath(), {}, dir);
    fs::path expected = source / "expected";
    // The wanted code is kept as text, and std::stoi ignores a newline after the number.
    EXPECT_EQ(r.ExitCode, std::stoi(ReadFile((expected / "exit_code").string())));
    EXPECT_EQ(r.Stdout, ReadFile((expected / "stdout").string()));
    // Summaries and warnings come on top of what the rules write to standard error.
    EXPECT_EQ(WithoutNotes(r.Stderr), ReadFile((expected / "stderr").string()));
    std::vector<std::string> got = SplitCrLf(ReadFile(dir + "/out.scr"));
    std::vector<std::string> want = SplitCrLf(ReadFile((expected / "out.scr").string()));
    // The sizes must agree before the loop, because got is indexed with the positions of want. A
    // missing or extra line is then reported as a size difference.
    ASSERT_EQ(got.size(), want.size());
    // ASSERT stops at the first differing line; one shifted line would otherwise report nearly all
    // lines after it.
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    fs::remove_all(dir);
}

// Each value is a folder name under cases/. A new case needs its inputs directly in that folder,
// and exit_code, stdout, stderr and out.scr in its expected/ subfolder.
INSTANTIATE_TEST_SUITE_P(RealData, GoldenCase,
                         ::testing::Values("cytochrome_c_d1yeb", "elastase_1ppg_insertion_codes",
                                           "ferredoxin_1a70", "hemoglobin_2hhb", "hiv_protease_hivp"));

// The same golden cases with the alignment as Stockholm or Clustal (converted from the case's FASTA
// file): the same script, standard output, standard error and exit code.
struct TOtherFormat {
    // The folder under cases/ that gives the inputs and the expected results.
    const char* CaseName;
    // The alignment as the case's colmark.ini names it; it is left out of the copy and its name is
    // replaced in the ini.
    const char* Fasta;
    // The converted alignment, a file under formats/. It also serves as the test's name, so it
    // must differ between the entries.
    const char* Other;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TOtherFormat. Without it a failure would show the parameter as raw bytes.
void PrintTo(const TOtherFormat& c, std::ostream* os)
{
    *os << c.Other;
}

class GoldenCaseInOtherFormats : public ::testing::TestWithParam<TOtherFormat> {};

// Swaps the alignment file and its name in colmark.ini and leaves all else as in the golden case,
// so a difference in the results can only come from reading the other format.
TEST_P(GoldenCaseInOtherFormats, GiveTheSameOutputsByteForByte)
{
    const TOtherFormat& c = GetParam();
    fs::path source = fs::path(COLMARK_TEST_DATA) / "cases" / c.CaseName;
    std::string dir = MakeTempDir("golden-format");
    // The FASTA file is held back, so a run that still asked for it would fail instead of passing
    // on the old input.
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file() && entry.path().filename() != c.Fasta)
            fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
    fs::copy_file(fs::path(COLMARK_TEST_DATA) / "formats" / c.Other, fs::path(dir) / c.Other);
    std::string ini = ReadFile(dir + "/colmark.ini");
    std::string key = std::string("fasta_file=") + c.Fasta;
    // std::string::replace throws when given npos as its position, so the key has to be found
    // first. The search is literal: a case that writes blanks around the '=' would stop here.
    ASSERT_NE(ini.find(key), std::string::npos);
    ini.replace(ini.find(key), key.size(), std::string("fasta_file=") + c.Other);
    WriteFile(dir + "/colmark.ini", ini);
    TToolResult r = RunProgram(ColmarkPath(), {}, dir);
    fs::path expected = source / "expected";
    EXPECT_EQ(r.ExitCode, std::stoi(ReadFile((expected / "exit_code").string())));
    EXPECT_EQ(r.Stdout, ReadFile((expected / "stdout").string()));
    EXPECT_EQ(WithoutNotes(r.Stderr), ReadFile((expected / "stderr").string()));
    // Compared as one string, which also covers the line ends that SplitCrLf takes apart in the
    // golden test above.
    EXPECT_EQ(ReadFile(dir + "/out.scr"), ReadFile((expected / "out.scr").string()));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(RealData, GoldenCaseInOtherFormats,
                         ::testing::Values(TOtherFormat{"hemoglobin_2hhb", "globins.fasta", "globins.sto"},
                                           TOtherFormat{"hemoglobin_2hhb", "globins.fasta", "globins.aln"},
                                           TOtherFormat{"hiv_protease_hivp", "hivp_xray.fa", "hivp_xray.sto"},
                                           TOtherFormat{"hiv_protease_hivp", "hivp_xray.fa",
                                                        "hivp_xray.aln"}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name, so "globins.sto" becomes "globins_sto".
                             std::string name = info.param.Other;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

// Runs colmark in a fresh folder holding the given files.
class CheckRunTest : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("checkrun"); }
    void TearDown() override { fs::remove_all(Dir); }
    // Writes the inputs and runs colmark in Dir. An empty pdb or fasta text means that the file is
    // not written, which is how tests get a missing file. It does not delete one: in a second call
    // within the same test, the file from the first call is still there.
    TToolResult Run(const std::string& ini, const std::string& pdb, const std::string& fasta,
                    const std::vector<std::string>& args = {})
    {
        WriteFile(Dir + "/colmark.ini", ini);
        if (!pdb.empty()) WriteFile(Dir + "/s.pdb", pdb);
        if (!fasta.empty()) WriteFile(Dir + "/a.fasta", fasta);
        return RunProgram(ColmarkPath(), args, Dir);
    }
    // Reads out.scr as it is now. A later run in the same test overwrites it, so a script needed
    // for comparison must be stored first.
    std::vector<std::string> Script() { return SplitCrLf(ReadFile(Dir + "/out.scr")); }
    std::string Dir;
};

// Ends inside [check_task], after a newline. Text appended to it can therefore go on with keys of
// that section, but these must come before the first part's heading.
const char* const Task = "[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=out.scr\n";

// Five residues that read MKAGW in one-letter code. The numbers cover a negative one, zero, and
// the pair 52 and 52A, which differ in the insertion code only.
std::vector<TRes> ChainA()
{
    return {{"MET", 'A', -1, ' '},
            {"LYS", 'A', 0, ' '},
            {"ALA", 'A', 52, ' '},
            {"GLY", 'A', 52, 'A'},
            {"TRP", 'A', 53, ' '}};
}

TEST_F(CheckRunTest, NoPartsGivesTheFixedBlocksOnly)
{
    // The third column is a gap in both rows and goes away. The sixth stays, because r1 has its W
    // there although r2 has a gap.
    TToolResult r = Run(Task, AtomLines(ChainA()), ">r1\nMK-AGW\n>r2\nMK-AG-\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    EXPECT_EQ(r.Stderr, RunEndLines());
    std::vector<std::string> s = Script();
    const std::size_t columns = 5;  // the all-gap column is removed
    // The fixed blocks take 9 lines for each column and 16 more, here 9 * 5 + 16 = 61. The other
    // tests use the same sum and add one line for each marked residue.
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
    // The blank in "[r1 ]" makes a second section of its own, yet both sections mean the row r1.
    // In the alignment the row's name ends at the first blank, so "r1 the row" is found as r1.
    TToolResult r = Run(std::string(Task) + "[r1]\nchain=a\n[r1 ]\nmodel=1\n", AtomLines(ChainA()),
                        ">r1 the row\nMKAGW\n>r2\nMKA--\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    std::vector<std::string> s = Script();
    // Index 6 is the first line after the 5 column definitions and "define align none". Each part
    // adds 5 lines, in the order of the ini, so the marks fill 6 to 15. Parts given by chain end
    // in ":A", those given by model in "/1".
    std::vector<std::string> marked(s.begin() + 6, s.begin() + 16);
    // chain=a finds chain A and names it as the file writes it.
    std::vector<std::string> expected{"define col1 col1 or MET-1:A", "define col2 col2 or LYS0:A",
                                      "define col3 col3 or ALA52:A", "define col4 col4 or GLY52:A",
                                      "define col5 col5 or TRP53:A", "define col1 col1 or MET-1/1",
                                      "define col2 col2 or LYS0/1",  "define col3 col3 or ALA52/1",
                                      "define col4 col4 or GLY52/1", "define col5 col5 or TRP53/1"};
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(s.size(), 9 * 5 + 16 + 10u);
}

TEST_F(CheckRunTest, FailedPartsAreReportedAndTheNextPartsStillWork)
{
    // Four parts fail, each for another reason, before one that works. The blanks in "[r1 ]" and
    // "[ r1]" keep the three sections on row r1 apart.
    std::string ini = std::string(Task) +
                      "[nosuchrow]\nchain=A\n"
                      "[r1]\nchain=Z\n"    // no chain Z
                      "[r1 ]\nmodel=2\n"   // label r1, no model 2
                      "[gaps]\nchain=A\n"  // the named row has no letters
                      "[ r1]\nchain=A\n";
    TToolResult r = Run(ini, AtomLines(ChainA()), ">r1\nMKAGW\n>gaps\n-----\n");
    EXPECT_EQ(r.ExitCode, 0);
    // One line for each failed part, in ini order and with the name trimmed, then the empty line
    // that ends a run. Failed parts do not change the exit code.
    EXPECT_EQ(r.Stdout, "error in nosuchrow\r\nerror in r1\r\nerror in r1\r\nerror in gaps\r\n\r\n");
    std::vector<std::string> s = Script();
    // Only the last part adds marks: 9 * 5 + 16 + 5 = 66 lines. A failed part leaves no lines
    // behind.
    ASSERT_EQ(s.size(), 9 * 5 + 16 + 5u);
    EXPECT_EQ(s[6], "define col1 col1 or MET-1:A");
    EXPECT_EQ(s[10], "define col5 col5 or TRP53:A");
}

// Only the named rows are kept in memory: the rows no part names still give the columns (the
// other rows' letters keep columns the named row has gaps in), and a missing name still gets
// its hint from a row that no part names.
TEST_F(CheckRunTest, RowsNoPartNamesStillGiveColumnsAndHints)
{
    // R1 differs from r1 only in case, and hba and hbb are just pieces of longer row names. None
    // of these is taken as a match; they only lead to a hint.
    std::string ini = std::string(Task) + "[R1]\nchain=A\n[hba]\nchain=A\n[hbb]\nchain=A\n[r1]\nchain=A\n";
    TToolResult r =
        Run(ini, AtomLines(ChainA()),
            ">sp|P1|HBA\n--M-K-AGW-\n>other\nYY-Y--Y---\n>hbb/2-6\nM-K--AGW--\n>r1\n--M-K-AGW-\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "error in R1\r\nerror in hba\r\nerror in hbb\r\n\r\n");
    EXPECT_NE(r.Stderr.find("no alignment row named 'R1' (did you mean 'r1'?"), std::string::npos)
        << r.Stderr;
    EXPECT_NE(r.Stderr.find("no alignment row named 'hba' (did you mean 'sp|P1|HBA'?"), std::string::npos);
    EXPECT_NE(r.Stderr.find("no alignment row named 'hbb' (did you mean 'hbb/2-6'?"), std::string::npos);
    std::vector<std::string> s = Script();
    const std::size_t columns = 9;  // the last column is gaps in every row; the fourth is other's alone
    ASSERT_EQ(s.size(), 9 * columns + 16 + 5u);
    // Nine column lines and "define align none" come first, so the marks start at index 10. The
    // row --M-K-AGW- has its letters in columns 3, 5, 7, 8 and 9, which makes index 10 col3 and
    // index 14 col9.
    EXPECT_EQ(s[columns + 1], "define col3 col3 or MET-1:A");
    EXPECT_EQ(s[columns + 5], "define col9 col9 or TRP53:A");
}

TEST_F(CheckRunTest, AMissingStructureFileFailsEveryPartOnly)
{
    // The empty structure text leaves s.pdb out of the folder. Unlike a missing alignment, this is
    // an error of the parts: the columns are still known, so the fixed blocks are written and the
    // run exits with 0.
    TToolResult r = Run(std::string(Task) + "[r1]\n[r2]\nchain=B\n", "", ">r1\nMK\n>r2\nMK\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "error in r1\r\nerror in r2\r\n\r\n");
    EXPECT_EQ(Script().size(), 9 * 2 + 16u);
}

TEST_F(CheckRunTest, EmptyScriptNameWritesTheScriptToStandardOutput)
{
    // Without scr_file the script shares standard output with the error lines, so the test pins
    // down how the two are interleaved.
    TToolResult r = Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\n[x]\n[r1]\nchain=A\n",
                        AtomLines(ChainA()), ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 0);
    std::vector<std::string> out = SplitCrLf(r.Stdout);
    // The usual 9 * 5 + 16 + 5 = 66 script lines, and two more: the error for x and the empty
    // line.
    ASSERT_EQ(out.size(), 9 * 5 + 16 + 5 + 2u);
    EXPECT_EQ(out[5], "define align none");
    // The error stands where the part's marks would have been, between "define align none" and the
    // marks of the next part.
    EXPECT_EQ(out[6], "error in x");
    EXPECT_EQ(out[7], "define col1 col1 or MET-1:A");
    EXPECT_EQ(out[12], "define align align or col1");
    EXPECT_EQ(out[17], "");  // the empty line comes after the union block
    EXPECT_EQ(out[18], "restrict none");
}

TEST_F(CheckRunTest, UnionNameKey)
{
    TToolResult r = Run(std::string(Task) + "union_name=aligned\n", AtomLines(ChainA()), ">r1\nMK\n");
    // The whole of standard error is compared, so this also shows that a chosen union name brings
    // no note about the default.
    EXPECT_EQ(r.Stderr, "colmark: wrote RasMol script 'out.scr'\n");
    std::vector<std::string> s = Script();
    // With two columns the union's own lines start at index 2, and "restrict none" at index 5
    // separates them from the first select.
    EXPECT_EQ(s[2], "define aligned none");
    EXPECT_EQ(s[3], "define aligned aligned or col1");
    EXPECT_EQ(s[6], "select aligned");
    EXPECT_EQ(s.back(), "cpk 80");
    EXPECT_EQ(s[s.size() - 2], "select aligned and *.ca");

    // A name the script cannot use is a warning, not an error: the run goes on with the default
    // "align".
    r = Run(std::string(Task) + "union_name=1bad name\n", AtomLines(ChainA()), ">r1\nMK\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("union_name '1bad name'"), std::string::npos) << r.Stderr;
    EXPECT_EQ(Script()[2], "define align none");
}

TEST_F(CheckRunTest, FailuresOutsideThePartsEndTheRunWithExitCodeOne)
{
    // The empty alignment text leaves a.fasta out. Without columns no script can be made, so the
    // run ends before out.scr is created.
    TToolResult r = Run(std::string(Task) + "[r1]\n", AtomLines(ChainA()), "");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: alignment file 'a.fasta': File not found\n");
    EXPECT_FALSE(fs::exists(Dir + "/out.scr"));

    std::string bad = AtomLines(ChainA());
    // The replacement is as long as the original, 11 characters, so only the serial number in
    // columns 7 to 11 is damaged and the later fields keep their columns.
    bad.replace(bad.find("ATOM      2"), 11, "ATOM     2A");
    r = Run(Task, bad, ">r1\nMK\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr,
              "colmark: error: structure file 's.pdb', line 3: serial number '   2A' (columns 7-11) is not "
              "an integer (a "
              "field the check does not use: pdb_lenient=1 in [check_task] reads such fields as 0)\n");

    r = Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=no/such/dir/out.scr\n",
            AtomLines(ChainA()), ">r1\nMK\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: script file 'no/such/dir/out.scr': File not found\n");
}

TEST_F(CheckRunTest, AFullDiskIsAnErrorNeverASilentTruncation)
{
    // /dev/full is a Linux device on which writes fail for lack of space. Where it does not exist
    // there is nothing to test.
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    TToolResult r =
        Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=/dev/full\nquiet=1\n[r1]\n",
            AtomLines(ChainA()), ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: script file '/dev/full': Disk full\n");
    // The script on a full standard output (the run still finishes its other outputs).
    WriteFile(Dir + "/colmark.ini", "[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nquiet=1\n");
    // s.pdb and a.fasta from the run above are still in the folder, so only the ini had to be
    // replaced.
    r = RunProgram(ColmarkPath(), {}, Dir, "", "/dev/full");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "colmark: error: script (standard output): Disk full\n");
}

TEST_F(CheckRunTest, EmptyAlignmentNameReadsStandardInput)
{
    // There is no fasta_file key, and a.fasta is not written either, so the row r1 can only come
    // from the text passed to the program's standard input below.
    WriteFile(Dir + "/colmark.ini", "[check_task]\npdb_file=s.pdb\nscr_file=out.scr\n[r1]\nchain=A\n");
    WriteFile(Dir + "/s.pdb", AtomLines(ChainA()));
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir, ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    EXPECT_EQ(Script().size(), 9 * 5 + 16 + 5u);
}

// A copy of a golden case, with files replaced or added, run in a fresh folder.
class CaseVariant : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("variant"); }
    void TearDown() override { fs::remove_all(Dir); }
    // Lays the case's files down first and the given ones over them, so a given file replaces one
    // of the same name or is added. Files under other names, such as out.scr from an earlier call,
    // stay in the folder.
    TToolResult Run(const std::string& caseName,
                    const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The overwriting copy puts back whatever an earlier call replaced. Without
        // overwrite_existing, the second call in a test would throw on the first file already
        // there.
        for (const auto& entry : fs::directory_iterator(fs::path(COLMARK_TEST_DATA) / "cases" / caseName))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(Dir) / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        for (const auto& [name, text] : files) WriteFile(Dir + "/" + name, text);
        return RunProgram(ColmarkPath(), {}, Dir);
    }
    // Static, since it reads the stored script from the test data and does not depend on a run.
    static std::vector<std::string> Golden(const std::string& caseName)
    {
        return SplitCrLf(
            ReadFile(std::string(COLMARK_TEST_DATA) + "/cases/" + caseName + "/expected/out.scr"));
    }
    std::vector<std::string> Script() { return SplitCrLf(ReadFile(Dir + "/out.scr")); }
    std::string Dir;
};

std::string DataText(const std::string& path)
{
    return ReadFile(std::string(COLMARK_TEST_DATA) + "/" + path);
}

// Every line of Lines with From replaced by To; Count tells how many lines changed.
std::vector<std::string> Replaced(std::vector<std::string> lines, const std::string& from,
                                  const std::string& to, int& count)
{
    // Set to 0 here, so one variable can serve several calls and holds the result of the last one.
    count = 0;
    // Only the first match in a line is replaced, so the count is one of lines and not of matches.
    for (std::string& line : lines)
        if (std::size_t at = line.find(from); at != std::string::npos) {
            line.replace(at, from.size(), to);
            ++count;
        }
    return lines;
}

TEST_F(CaseVariant, SelenomethioninesAreMarkedUnderTheirOwnName)
{
    // This ini replaces that of the hemoglobin case, whose other files are copied along but not
    // named in it. Both runs use it, so they differ in s.pdb alone.
    const std::string ini =
        "[check_task]\npdb_file=s.pdb\nfasta_file=hba.fasta\nscr_file=out.scr\n[HBA_HUMAN]\nchain=A\n";
    const std::vector<std::pair<std::string, std::string>> common{
        {"colmark.ini", ini}, {"hba.fasta", DataText("viewer/rascom/hba.fasta")}};
    auto files = common;
    files.push_back({"s.pdb", DataText("viewer/rascom/hba.pdb")});
    ASSERT_EQ(Run("hemoglobin_2hhb", files).ExitCode, 0);
    // Kept now, because the second run writes its script to the same out.scr.
    const std::vector<std::string> withMet = Script();
    files = common;
    files.push_back({"s.pdb", DataText("modified/semet_hba/hba_mse.pdb")});
    TToolResult r = Run("hemoglobin_2hhb", files);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    // The same columns as the methionines, by the name RasMol selects them with.
    int met32 = 0, met76 = 0;
    // The blank in front and the ":A" behind pin down the whole residue, so MET32 would not also
    // match a MET320.
    std::vector<std::string> expected = Replaced(withMet, " MET32:A", " MSE32:A", met32);
    expected = Replaced(expected, " MET76:A", " MSE76:A", met76);
    // One changed line for each of the two residues. A count of 0 would mean that the expected
    // script was still the methionine one.
    EXPECT_EQ(met32 + met76, 2);
    EXPECT_EQ(Script(), expected);
}

TEST_F(CaseVariant, TrimethyllysineIsMarkedInBrackets)
{
    // The modified structure takes the name of the case's own file, so the case's ini reads it
    // unchanged. MSE above is written without brackets, while M3L, which has a digit in its name,
    // needs them.
    TToolResult r = Run("cytochrome_c_d1yeb",
                        {{"d1yeb__.pdb", DataText("modified/trimethyllysine_d1yeb/d1yeb_m3l.pdb")}});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    int count = 0;
    const std::vector<std::string> expected =
        Replaced(Golden("cytochrome_c_d1yeb"), " LYS72", " [M3L]72", count);
    // Makes sure the golden script really had the lysine line; otherwise the comparison below
    // would expect an unchanged script.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Script(), expected);
}

TEST_F(CaseVariant, ChainIdsAreFoundAsWrittenFirstAndNamedAsTheFileWritesThem)
{
    // Lower-case values for upper-case chains: the golden script, byte for byte.
    TToolResult r =
        Run("hemoglobin_2hhb", {{"colmark.ini",
                                 "[check_task]\r\npdb_file=2hhb.pdb\r\nfasta_file=globins.fasta\r\n"
                                 "scr_file=out.scr\r\nrun=0\r\n\r\n[HBA_HUMAN]\r\nchain=a\r\n\r\n"
                                 "[HBB_HUMAN]\r\nchain=b\r\n\r\n[HBB_HORSE]\r\nchain=d\r\n"}});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(Script(), Golden("hemoglobin_2hhb"));

    // Chain D written as 'c' beside chain C: chain=c aligns the beta chain and names it 'c'.
    std::string pdb = DataText("cases/hemoglobin_2hhb/2hhb.pdb");
    std::size_t start = 0, renamed = 0;
    // Walks the text line by line. The last line may lack its newline, in which case end is moved
    // to the end of the text and the next start ends the loop.
    while (start < pdb.size()) {
        std::size_t end = pdb.find('\n', start);
        if (end == std::string::npos) end = pdb.size();
        // The chain identifier is in column 22 of an ATOM record, index 21. The length test keeps
        // a short line from being read past its end into the next one.
        if (end - start > 21 && pdb.compare(start, 4, "ATOM") == 0 && pdb[start + 21] == 'D') {
            pdb[start + 21] = 'c';
            ++renamed;
        }
        start = end + 1;
    }
    // Guards the runs below: had the loop renamed next to nothing, they would not test a chain 'c'
    // beside 'C'.
    ASSERT_GT(renamed, 1000u);
    // Run copies the case's own colmark.ini back over the lower-case one of the first run, so the
    // parts ask for upper-case chains again.
    r = Run("hemoglobin_2hhb", {{"2hhb.pdb", pdb}});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "error in HBB_HORSE\r\n\r\n");  // chain=D: no chain is D any more
    // C and c both exist now, so each value has to find the chain written exactly like it.
    // Ignoring case would let chain=c take the alpha chain C.
    r = Run("hemoglobin_2hhb", {{"2hhb.pdb", pdb},
                                {"colmark.ini",
                                 "[check_task]\npdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out."
                                 "scr\n[HBA_HUMAN]\nchain=C\n"
                                 "[HBB_HUMAN]\nchain=B\n[HBB_HORSE]\nchain=c\n"}});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    int count = 0;
    // The golden script marked the horse row with chain D. Its residues are the same here and only
    // the chain's name differs, so renaming the marks gives the expected script.
    std::vector<std::string> expected = Replaced(Golden("hemoglobin_2hhb"), ":D", ":c", count);
    EXPECT_EQ(count, 122);
    // Chains A and C of 2HHB are the same alpha chain: chain C marks what chain A marked.
    expected = Replaced(expected, ":A", ":C", count);
    EXPECT_GT(count, 100);
    EXPECT_EQ(Script(), expected);
}

// The last line of standard error names every file the run wrote; the default union name is
// noted once, and only while it is in use.
TEST_F(CaseVariant, StandardErrorEndsWithTheFilesWrittenAndNotesTheDefaultUnionName)
{
    // The keys of a case are put between task and parts, because they belong to [check_task] and
    // have to come before the first part's heading.
    const std::string task = "[check_task]\npdb_file=2hhb.pdb\nfasta_file=globins.fasta\n";
    const std::string parts = "[HBA_HUMAN]\nchain=A\n[HBB_HORSE]\nchain=D\n";
    const std::string all =
        "scr_file=out.scr\npymol_file=out.pml\njmol_file=out.spt\nmap_file=out.tsv\n"
        "html_file=page.html\n";
    const std::string allFiles =
        "colmark: wrote RasMol script 'out.scr', PyMOL script 'out.pml', Jmol script 'out.spt', residue map "
        "'out.tsv', web page 'page.html'\n";
    struct TCase {
        std::string Keys;
        std::string LastLine;
        // Whether the note on the default union name is expected. It goes with a missing or
        // unusable union_name, and quiet=1 drops it.
        bool Note;
    };
    const TCase cases[] = {
        {all, allFiles, true},
        {all + "union_name=aligned\n", allFiles, false},
        {all + "union_name=align\n", allFiles, false},  // chosen, not defaulted
        {all + "union_name=1bad\n", allFiles, true},
        {"map_file=out.tsv\n",
         "colmark: wrote residue map 'out.tsv'; the RasMol script went to standard output\n", true},
        {"", "colmark: no file written; the RasMol script went to standard output\n", true},
        {all + "quiet=1\n", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        TToolResult r = Run("hemoglobin_2hhb", {{"colmark.ini", task + c.Keys + parts}});
        EXPECT_EQ(r.ExitCode, 0);
        // Starts the search before the final newline and so finds the one that ends the line
        // before. With quiet=1 standard error is empty: size() - 2 wraps around to a huge
        // position, rfind still returns npos, and the substring from 0 is the empty text expected.
        const std::size_t last = r.Stderr.rfind('\n', r.Stderr.size() - 2);
        EXPECT_EQ(r.Stderr.substr(last == std::string::npos ? 0 : last + 1), c.LastLine) << r.Stderr;
        const std::size_t note = r.Stderr.find(DefaultUnionNameNote);
        EXPECT_EQ(note != std::string::npos, c.Note) << r.Stderr;
        if (c.Note) {
            EXPECT_EQ(r.Stderr.find(DefaultUnionNameNote, note + 1), std::string::npos) << "said twice";
        }
        // Each file must exist exactly when its name appears in the case's keys, so outputs nobody
        // asked for are caught too.
        for (const char* file : {"out.pml", "out.spt", "out.tsv", "page.html"})
            EXPECT_EQ(fs::exists(Dir + "/" + file), c.Keys.find(file) != std::string::npos) << file;
        // All cases share one folder. A file left from this case would make the next one look as
        // if it had written it. fs::remove just returns false for a file that is not there.
        for (const char* file : {"out.scr", "out.pml", "out.spt", "out.tsv", "page.html"})
            fs::remove(Dir + "/" + file);
    }
}

// Residues under gaps of the named row are counted apart from those under its letters.
TEST_F(CaseVariant, SummariesCountResiduesInRowLettersAndUnderGapsOfTheRow)
{
    TToolResult r = Run("elastase_1ppg_insertion_codes", {});
    EXPECT_EQ(r.ExitCode, 0);
    // The two groups add up: 212 + 6 = 218 residues. The percentage is taken of all 218, not of
    // those in row letters: 212 / 218 is 97.2%, where 212 / 212 would give 100%.
    EXPECT_NE(
        r.Stderr.find("colmark: 1PPG: chain E: 218 residues, 212 in row letters, 6 under gaps of the row, "
                      "212 identical (97.2%), columns 1-227\n"),
        std::string::npos)
        << r.Stderr;
}

TEST_F(CheckRunTest, MalformedFieldsTheCheckNeverUsesEndTheRunUnlessLenient)
{
    // An OPM-style dummy atom with a 4-decimal occupancy, and an AMBER-style charge, twice.
    std::string pdb = AtomLines(ChainA());
    std::string bad = pdb;
    // The inner find moves to the third atom's record, so the first occupancy after it is that
    // atom's. The new text is again 12 characters long: 1.0000 fills columns 55 to 60 and nothing
    // behind it moves.
    bad.replace(bad.find("  1.00 20.00", bad.find("ATOM      3")), 12, "1.0000 20.00");
    bad.replace(bad.find("  1.00 20.00", bad.find("ATOM      4")), 12, "1.0000 20.00");
    TToolResult r = Run(std::string(Task) + "[r1]\nchain=A\n", bad, ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(
        r.Stderr,
        "colmark: error: structure file 's.pdb', line 4: occupancy '1.0000' (columns 55-60) is not a number "
        "with 2 decimals (a field the check does not use: pdb_lenient=1 in [check_task] reads such fields as "
        "0)\n");
    EXPECT_FALSE(fs::exists(Dir + "/out.scr"));

    // quiet=1 keeps the summaries out: only what the reading has to say is left.
    r = Run(std::string(Task) + "quiet=1\npdb_lenient=1\n[r1]\nchain=A\n", pdb, ">r1\nMKAGW\n");
    ASSERT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stderr, "");  // nothing to say about a good file
    const std::vector<std::string> fromGood = Script();
    r = Run(std::string(Task) + "pdb_lenient=1\n[r1]\nchain=A\n", bad, ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 0);
    // rfind with position 0 only looks at the start of the text, so the warning must come first;
    // the run's summaries may follow. Both damaged fields are counted in the one warning, which
    // describes only the first.
    EXPECT_EQ(
        r.Stderr.rfind("colmark: warning: structure file 's.pdb': 2 malformed fields that the check does not "
                       "use read as 0 (pdb_lenient=1); the first: line 4, occupancy '1.0000'\n",
                       0),
        0u)
        << r.Stderr;
    EXPECT_EQ(Script(), fromGood);

    // Lenient or not, a malformed coordinate ends the run as before.
    std::string badX = pdb;
    // Eight characters for eight, so only the one coordinate is spoilt.
    badX.replace(badX.find("   3.000   2.000"), 8, "   3-0.0");
    r = Run(std::string(Task) + "pdb_lenient=1\n[r1]\nchain=A\n", badX, ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 1);
    // The message must not suggest pdb_lenient, since the run already has it and it does not help
    // with coordinates.
    EXPECT_EQ(r.Stderr.find("pdb_lenient"), std::string::npos) << r.Stderr;
}

TEST_F(CheckRunTest, AlignmentFormatsThroughTheTool)
{
    // A Pfam row name, as written, names the part.
    WriteFile(Dir + "/a.sto",
              "# STOCKHOLM 1.0\n#=GF ID x\nr1/-1-53 MK.AGW\n#=GR r1/-1-53 SS CC.HHH\nr2 MKe..W\n//\n");
    // The alignment text is empty because a.sto was written by hand above; Run only writes
    // a.fasta.
    TToolResult r =
        Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.sto\nscr_file=out.scr\n[r1/-1-53]\nchain=A\n",
            AtomLines(ChainA()), "");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    std::vector<std::string> s = Script();
    ASSERT_EQ(s.size(), 9 * 6 + 16 + 5u);  // the '.' column of r1 is a column
    // Six column lines and "define align none" put the first mark at index 7. The row MK.AGW has
    // no letter in column 3, so the third mark, at index 9, is already col4.
    EXPECT_EQ(s[7], "define col1 col1 or MET-1:A");
    EXPECT_EQ(s[9], "define col4 col4 or ALA52:A");
    EXPECT_EQ(s[11], "define col6 col6 or TRP53:A");

    // A malformed file ends the run with a message that names it.
    WriteFile(Dir + "/a.sto", "# STOCKHOLM 1.0\nr1 MKAGW\n");
    r = Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.sto\nscr_file=out.scr\n[r1]\n", AtomLines(ChainA()),
            "");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr,
              "colmark: error: alignment file 'a.sto': no closing '//' line; the file may be cut short\n");

    // dot_is_gap: '.' in FASTA rows is a gap, so the columns stay where the file has them.
    const std::string a2m = ">r1\nMK.AGW\n>r2\nMKe..W\n";
    r = Run(std::string(Task) + "dot_is_gap=1\n[r1]\nchain=A\n", AtomLines(ChainA()), a2m);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(Script().size(), 9 * 6 + 16 + 5u);
    // Without the key the same rows give five columns, one for each letter of r1, instead of six.
    r = Run(std::string(Task) + "[r1]\nchain=A\n", AtomLines(ChainA()), a2m);
    EXPECT_EQ(Script().size(), 9 * 5 + 16 + 5u);
}

TEST_F(CheckRunTest, AnAlignmentPastMaxColumnsIsRefusedBeforeAnythingIsWritten)
{
    const std::string pdb = AtomLines(ChainA());
    const std::string eight = ">r1\nMKAGW---\n>r2\nMKAGWAAA\n";
    // Stands in for the result of an earlier run, to show that a refused alignment leaves it
    // untouched.
    WriteFile(Dir + "/out.scr", "the old script\n");
    TToolResult r = Run(std::string(Task) + "max_columns=7\n[r1]\nchain=A\n", pdb, eight);
    ASSERT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(
        r.Stderr,
        "colmark: error: alignment file 'a.fasta': row 'r1' has more than 7 columns, the most an alignment "
        "may have (reading stopped at column 8); max_columns in [check_task] raises the limit\n");
    EXPECT_EQ(ReadFile(Dir + "/out.scr"), "the old script\n");

    // Wide enough, and the same in the block formats, which say where the row grew too wide.
    r = Run(std::string(Task) + "max_columns=8\nquiet=1\n[r1]\nchain=A\n", pdb, eight);
    EXPECT_EQ(r.ExitCode, 0);
    // All eight columns stay: r1 ends in three gaps, but r2 has letters there.
    EXPECT_EQ(Script().size(), 9 * 8 + 16 + 5u);
    WriteFile(Dir + "/a.sto", "# STOCKHOLM 1.0\nr1 MKAG\nr2 MKAG\n\nr1 W---\nr2 WAAA\n//\n");
    r = Run("[check_task]\npdb_file=s.pdb\nfasta_file=a.sto\nscr_file=out.scr\nmax_columns=7\n[r1]\n", pdb,
            "");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(
        r.Stderr,
        "colmark: error: alignment file 'a.sto', line 5: row 'r1' has more than 7 columns, the most an "
        "alignment may have (reading stopped at column 8); max_columns in [check_task] raises the limit\n");

    // A value that is no positive number keeps the default, with a warning.
    r = Run(std::string(Task) + "max_columns=0\n[r1]\nchain=A\n", pdb, eight);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("warning: max_columns '0' is not a positive integer; using 1000000"),
              std::string::npos);

    // The default: a 64 M-column gzip row on standard input is refused at the first block past
    // a million columns, without reading on to its end.
    WriteFile(Dir + "/colmark.ini",
              "[check_task]\npdb_file=s.pdb\nscr_file=out.scr\nquiet=1\n[r1]\nchain=A\n");
    // The runs with max_columns=8 and 0 have written real scripts here, so the old text must be
    // put back before the next refusal.
    WriteFile(Dir + "/out.scr", "the old script\n");
    r = RunProgram(ColmarkPath(), {}, Dir, Gzip(">r1\n" + std::string(64 << 20, 'A') + "\n"));
    EXPECT_EQ(r.ExitCode, 1);
    const std::string said =
        "alignment on standard input: row 'r1' has more than 1000000 columns, the most an "
        "alignment may have (reading stopped at column ";
    const std::size_t at = r.Stderr.find(said);
    ASSERT_NE(at, std::string::npos) << r.Stderr;
    // std::stol reads the digits after the fixed text and stops at the bracket. The column may lie
    // at most 65536 past the limit, far from the 67108864 letters in the row, which shows that
    // reading stopped early.
    EXPECT_LE(std::stol(r.Stderr.substr(at + said.size())), 1000000 + 65536);
    EXPECT_EQ(ReadFile(Dir + "/out.scr"), "the old script\n");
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
    EXPECT_EQ(r.Stdout.rfind("colmark 1.", 0), 0u) << r.Stdout;  // the project's version, never "unknown"
    EXPECT_EQ(r.Stdout.find("unknown"), std::string::npos);
    fs::remove_all(dir);
}

// --help lists every key the configuration reader knows, one line each, and the README's key
// tables list the same keys once each.
TEST(CommandLine, HelpAndReadmeListEveryConfigurationKey)
{
    std::string dir = MakeTempDir("cli-keys");
    const std::string help = RunProgram(ColmarkPath(), {"--help"}, dir).Stdout;
    fs::remove_all(dir);
    // A key of both sections (pdb_file) has a line in each.
    std::map<std::string, int> keys;
    // Counts the entries for each name, so a key listed for two sections gets 2 and must have two
    // lines in the help.
    for (const TConfigurationKey& key : ConfigurationKeys()) ++keys[key.Name];
    for (const auto& [name, sections] : keys) {
        // The newline and indent in front and the '=' behind make this match only a line that
        // starts with the whole key, not a mention in running text or a longer key with the same
        // ending.
        const std::string start = std::string("\n  ") + name + "=";
        int lines = 0;
        for (std::size_t at = help.find(start); at != std::string::npos; at = help.find(start, at + 1)) {
            ++lines;
            const std::size_t end = help.find('\n', at + 1);
            // The line starts at at + 1, after the newline that was matched, so end - at - 1 is
            // its length. A key line with no newline after it would give a huge length and fail.
            EXPECT_LE(end - at - 1, 80u) << help.substr(at + 1, end - at - 1);
        }
        EXPECT_EQ(lines, sections) << name << "\n" << help;
    }
    // Keeps the loop above from passing on an empty or nearly empty key list.
    EXPECT_GE(keys.size(), 15u);

    // The key rows of the README's section on the run configuration: "| `key` | ...".
    const std::string readme = ReadFile(std::string(COLMARK_TEST_DATA) + "/../../README.md");
    const std::size_t from = readme.find("\n## The run configuration\n");
    ASSERT_NE(from, std::string::npos);
    // Searching from from + 1 skips the section's own heading. If no other section follows, to is
    // npos and substr takes everything up to the end.
    const std::size_t to = readme.find("\n## ", from + 1);
    std::istringstream section(readme.substr(from, to - from));
    std::map<std::string, int> rows;
    for (std::string line; std::getline(section, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        // The prefix "| `" is 3 characters long, so the name starts at index 3. For "| `run` |
        // ..." the closing mark is at 6 and the name is the 3 characters between.
        const std::size_t close = line.find('`', 3);
        ++rows[line.substr(3, close - 3)];
    }
    // The maps are compared with their counts, so this finds missing, surplus and repeated rows,
    // and a key of both sections needs a row for each.
    EXPECT_EQ(rows, keys);

    // Each section heading once.
    std::istringstream lines(readme);
    std::map<std::string, int> headings;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("#", 0) == 0) ++headings[line];
    for (const auto& [heading, count] : headings) EXPECT_EQ(count, 1) << heading;
}

}  // namespace
