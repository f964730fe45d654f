// What the tool tells the user on standard error: the reasons of failed parts, summaries and
// warnings. Standard output and the script never carry these.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Gzip.h"
#include "PdbText.h"
#include "RunTool.h"

namespace fs = std::filesystem;

namespace {

// Ends with a line break inside [check_task], so text appended to it can either add keys to that
// section, such as quiet=1, or open a part's own section. The file names are relative and resolve
// in the folder the tool is run in.
const char* const Task = "[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=out.scr\n";

// Two chains: A reads MKAGW, B reads GGGGG.
std::string TwoChains()
{
    // Each entry gives residue name, chain, number and insertion code. Against the row MKAGW chain
    // A matches in all five places and chain B in the fourth only, which is where the 20.0% of the
    // wrong-chain case comes from. Changing a residue changes the expected percentages below.
    return AtomLines({{"MET", 'A', 1, ' '},
                      {"LYS", 'A', 2, ' '},
                      {"ALA", 'A', 3, ' '},
                      {"GLY", 'A', 4, ' '},
                      {"TRP", 'A', 5, ' '},
                      {"GLY", 'B', 1, ' '},
                      {"GLY", 'B', 2, ' '},
                      {"GLY", 'B', 3, ' '},
                      {"GLY", 'B', 4, ' '},
                      {"GLY", 'B', 5, ' '}});
}

// One run of the tool and the line it must produce. Name becomes part of the test's name, so it
// has to be unique in the list and made of letters, digits or underscores, as GoogleTest demands.
struct TDiagnosticCase {
    const char* Name;
    std::string Ini;       // behind the [check_task] lines
    std::string Fasta;     // a.fasta
    std::string Expected;  // a whole line of standard error
};

class DiagnosticsTest : public ::testing::TestWithParam<TDiagnosticCase> {};

// Writes the three input files into a fresh folder, runs the tool there without arguments, then
// looks for the expected line in standard error and for its "colmark:" prefix in the two places
// where it must not occur.
TEST_P(DiagnosticsTest, SaysWhatWentWrongOnStandardErrorOnly)
{
    const TDiagnosticCase& c = GetParam();
    const std::string dir = MakeTempDir("diagnostics");
    WriteFile(dir + "/colmark.ini", Task + c.Ini);
    WriteFile(dir + "/s.pdb", TwoChains());
    WriteFile(dir + "/a.fasta", c.Fasta);
    TToolResult r = RunProgram(ColmarkPath(), {}, dir);
    // A part that fails does not fail the run: cases that expect an "error in" line also end with
    // code 0.
    EXPECT_EQ(r.ExitCode, 0);
    // The added line break pins the end of the message, so extra text behind it fails the test. In
    // ControlCharactersInLabels this also proves that no "did you mean" suggestion follows. Other
    // lines may stand before or after it.
    EXPECT_NE(r.Stderr.find(c.Expected + "\n"), std::string::npos) << r.Stderr;
    // Standard output may still carry the short "error in <label>" form; only text with the
    // "colmark:" prefix is barred from it.
    EXPECT_EQ(r.Stdout.find("colmark:"), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/out.scr").find("colmark:"), std::string::npos);
    fs::remove_all(dir);
}

// Some expected numbers follow from the inputs. DotsInRows: MK..AGW loses its two dots and becomes
// MKAGW, so A moves from column 5 to column 3. UnequalRows: the shorter row is named first, 'r2'
// with 3 positions against 5. In ControlCharactersInLabels the label holds a real escape byte,
// while the expected text holds a backslash and the letter e, so a label cannot recolour the
// terminal. The function at the end supplies the name of each test.
INSTANTIATE_TEST_SUITE_P(
    CommonMistakes, DiagnosticsTest,
    ::testing::Values(
        TDiagnosticCase{"LabelCase", "[mkagw]\nchain=A\n", ">MKAGW\nMKAGW\n",
                        "colmark: error in mkagw: no alignment row named 'mkagw' (did you mean 'MKAGW'?)"},
        TDiagnosticCase{
            "PfamSuffix", "[MKAGW]\nchain=A\n", ">MKAGW/12-16\nMKAGW\n",
            "colmark: error in MKAGW: no alignment row named 'MKAGW' (did you mean 'MKAGW/12-16'?)"},
        TDiagnosticCase{
            "AccessionHeader", "[MKAGW]\nchain=A\n", ">sp|P00001|MKAGW\nMKAGW\n",
            "colmark: error in MKAGW: no alignment row named 'MKAGW' (did you mean 'sp|P00001|MKAGW'?)"},
        TDiagnosticCase{"NoSuchChain", "[r1]\nchain=D\n", ">r1\nMKAGW\n",
                        "colmark: error in r1: no chain 'D' in model 1 (chains: A, B)"},
        TDiagnosticCase{"NoSuchModel", "[r1]\nchain=A\nmodel=200\n", ">r1\nMKAGW\n",
                        "colmark: error in r1: no model 200 (model 1)"},
        TDiagnosticCase{"RowOfGapsOnly", "[r1]\nchain=A\n", ">r1\n-----\n>r2\nMKAGW\n",
                        "colmark: error in r1: the alignment row 'r1' holds only gaps"},
        TDiagnosticCase{
            "Summary", "[r1]\nchain=A\n", ">r1\nMKAGW\n",
            "colmark: r1: chain A: 5 residues, 5 in row letters, 0 under gaps of the row, 5 identical "
            "(100.0%), columns 1-5"},
        TDiagnosticCase{
            "SummaryOfARowKey", "[chainB]\nchain=B\nrow=r2\n", ">r1\nMKAGW\n>r2\nGGGGG\n",
            "colmark: chainB: chain B, row r2: 5 residues, 5 in row letters, 0 under gaps of the row, 5 "
            "identical (100.0%), columns 1-5"},
        TDiagnosticCase{
            "WrongButExistingChain", "[r1]\nchain=B\n", ">r1\nMKAGW\n",
            "colmark: warning: r1: only 20.0% of chain B is identical to row 'r1'; the chain may be the "
            "wrong one"},
        TDiagnosticCase{
            "RepeatedSection", "[r1]\nchain=A\n[r1]\nchain=B\n", ">r1\nMKAGW\n",
            "colmark: warning: section [r1] is repeated in 'colmark.ini': every section of one name "
            "takes the keys of the first; give each part its own name and name the row with row="},
        TDiagnosticCase{
            "UnknownKey", "[r1]\nchian=A\n", ">r1\nMKAGW\n",
            "colmark: warning: unknown key 'chian' in section [r1] of 'colmark.ini'; it is ignored"},
        TDiagnosticCase{
            "DotsInRows", "[r1]\nchain=A\n", ">r1\nMK..AGW\n>r2\nMKAAAGW\n",
            "colmark: warning: alignment file 'a.fasta' has 2 '.' characters in its rows (first in "
            "'r1'); they are left out, which moves the letters behind them to other columns. If '.' "
            "marks gaps (A2M, Pfam), write them as '-'"},
        TDiagnosticCase{
            "UnequalRows", "[r1]\nchain=A\n", ">r1\nMKAGW\n>r2\nMKA\n",
            "colmark: warning: alignment file 'a.fasta' has rows of unequal length: 'r2' 3, 'r1' 5 "
            "positions; is it aligned?"},
        TDiagnosticCase{
            "NotFasta", "[r1]\nchain=A\n", "MSF: 5  Type: P\n\nr1 MKAGW\n",
            "colmark: warning: alignment file 'a.fasta' does not start with '>' and is no Stockholm or "
            "Clustal file: it is read as FASTA, and its rows may be wrong"},
        TDiagnosticCase{"ControlCharactersInLabels", "[r\x1b[31m1]\nchain=A\n", ">r1\nMKAGW\n",
                        "colmark: error in r\\e[31m1: no alignment row named 'r\\e[31m1'"}),
    [](const ::testing::TestParamInfo<TDiagnosticCase>& info) { return std::string(info.param.Name); });

// Runs colmark in a fresh folder with the standard two chains.
class DiagnosticsRun : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("diagnostics-run"); }
    // GoogleTest calls this even when an ASSERT has left the test body early, so the folder is
    // removed in that case too.
    void TearDown() override { fs::remove_all(Dir); }
    std::string Dir;
};

TEST_F(DiagnosticsRun, MissingFilesAreNamed)
{
    // Spelled out instead of using Task because pdb_file must name a file that is not created in
    // the folder.
    WriteFile(Dir + "/colmark.ini",
              "[check_task]\npdb_file=1CS4.pdb\nfasta_file=a.fasta\nscr_file=out.scr\n[r1]\n");
    WriteFile(Dir + "/a.fasta", ">r1\nMKAGW\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    // The empty line closes the output of a run; a run without failed parts prints just that line.
    EXPECT_EQ(r.Stdout, "error in r1\r\n\r\n");
    // Compares the whole of standard error, so an additional warning would fail the test.
    // RunEndLines() stands for the text expected after the part's own message.
    EXPECT_EQ(r.Stderr, "colmark: error in r1: structure file '1CS4.pdb' not found\n" + RunEndLines());

    // The configuration named as an argument does not exist, so no fasta_file is set and the
    // alignment is handed over on standard input.
    r = RunProgram(ColmarkPath(), {"nosuch.ini"}, Dir, ">r1\nMKAGW\n");
    EXPECT_EQ(r.ExitCode, 0);
    // rfind with position 0 can match at the very start only, so the warning has to be the first
    // thing said. The wording behind the semicolon is left open.
    EXPECT_EQ(r.Stderr.rfind("colmark: warning: configuration file 'nosuch.ini' not found;", 0), 0u)
        << r.Stderr;
}

// A structure file without atoms is named with the format the reader found in it.
TEST_F(DiagnosticsRun, AStructureFileWithoutAtomsIsNamedWithItsFormat)
{
    WriteFile(Dir + "/colmark.ini", std::string(Task) + "[r1]\nchain=A\n");
    WriteFile(Dir + "/a.fasta", ">r1\nMKAGW\n");
    // A valid mmCIF start with one item and no _atom_site table, so the format is recognised
    // although there is nothing to read.
    const std::string cif = "data_x\n_entry.id x\n";
    // The pairs probe how the format is told from the content. The lone byte 0x1f is only the
    // first half of the gzip signature, and 5000 blanks put the first word far into the file. The
    // mmCIF texts must be recognised behind a comment, in upper case and inside gzip.
    const std::pair<std::string, std::string> cases[] = {
        {"", "holds no ATOM records"},
        {"\x1f", "holds no ATOM records"},
        {std::string(5000, ' ') + "REMARK\n", "holds no ATOM records"},
        {Gzip("REMARK\n"), "holds no ATOM records"},
        {cif, "holds no atoms (read as mmCIF)"},
        {"# a comment\n\n" + cif, "holds no atoms (read as mmCIF)"},
        {"DATA_X\n_entry.id x\n", "holds no atoms (read as mmCIF)"},
        {Gzip(cif), "holds no atoms (read as mmCIF)"},
    };
    for (const auto& [text, problem] : cases) {
        WriteFile(Dir + "/s.pdb", text);
        TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
        EXPECT_EQ(r.Stderr, "colmark: error in r1: structure file 's.pdb' " + problem + "\n" + RunEndLines())
            << text.size() << " bytes";
    }
}

// An mmCIF file that cannot be read names the line and the tag: a value past 32 bits, a table
// without its coordinates.
TEST_F(DiagnosticsRun, AnUnreadableMmcifValueOrColumnIsNamedWithItsLine)
{
    WriteFile(Dir + "/colmark.ini", std::string(Task) + "[r1]\nchain=A\n");
    WriteFile(Dir + "/a.fasta", ">r1\nMKAGW\n");
    const std::string head =
        "data_x\nloop_\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
        "_atom_site.auth_comp_id\n_atom_site.auth_asym_id\n";
    const std::pair<std::string, std::string> cases[] = {
        {head + "_atom_site.auth_seq_id\n1 2 3 ALA A 1\n1 2 3 GLY A -2147483649\n",
         "line 10: _atom_site.auth_seq_id '-2147483649' is not a 32-bit integer"},
        {head + "_atom_site.pdbx_PDB_model_num\n1 2 3 ALA A\n99999999999\n",
         "line 10: _atom_site.pdbx_PDB_model_num '99999999999' is not a 32-bit integer"},
        {"data_x\n\nloop_\n_atom_site.id\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n1 2 3\n",
         "line 3: the _atom_site table has no _atom_site.Cartn_x column"},
    };
    for (const auto& [text, problem] : cases) {
        WriteFile(Dir + "/s.pdb", text);
        TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
        // Unlike a missing structure file or one without atoms, which fail the part and leave code
        // 0, an unreadable value ends the whole run: code 1, a message without a part label and no
        // closing lines.
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Stderr, "colmark: error: structure file 's.pdb', " + problem + "\n");
    }
}

TEST_F(DiagnosticsRun, AMissingScoringFileIsNamed)
{
    // A copy of the tool in a folder without matrix.ini beside it.
    fs::copy_file(ColmarkPath(), Dir + "/colmark");
    WriteFile(Dir + "/colmark.ini", std::string(Task) + "[r1]\nchain=A\n");
    WriteFile(Dir + "/s.pdb", TwoChains());
    WriteFile(Dir + "/a.fasta", ">r1\nMKAGW\n");
    // Started by its path in the new folder, because the scoring file is sought beside the program
    // and the warning prints that full path.
    TToolResult r = RunProgram(Dir + "/colmark", {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("colmark: warning: scoring file '" + Dir + "/matrix.ini' not found;"),
              std::string::npos)
        << r.Stderr;
}

TEST_F(DiagnosticsRun, QuietKeepsOnlyErrors)
{
    // Each input here gives cause for a message that quiet must drop: chain B fits the row poorly,
    // chian is an unknown key and the row holds dots. The section [nosuchrow] gives the one error
    // that must remain.
    WriteFile(Dir + "/colmark.ini", std::string(Task) + "quiet=1\n[r1]\nchain=B\nchian=A\n[nosuchrow]\n");
    WriteFile(Dir + "/s.pdb", TwoChains());
    WriteFile(Dir + "/a.fasta", ">r1\nMK..AGW\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    // Exact comparison: the summary of r1 and the closing lines must be missing as well, not just
    // the warnings.
    EXPECT_EQ(r.Stderr, "colmark: error in nosuchrow: no alignment row named 'nosuchrow'\n");
}

TEST_F(DiagnosticsRun, InsertionCodesAndUnknownResiduesAreWarnedAbout)
{
    WriteFile(Dir + "/colmark.ini", std::string(Task) + "[r1]\nchain=A\n");
    // Three residues share the number 52 and differ in insertion code. XYZ is not in the residue
    // table, so the chain's letters are MKG and fit the row; the marked residues are then LYS 52
    // and GLY 52B, two with one number.
    WriteFile(
        Dir + "/s.pdb",
        AtomLines(
            {{"MET", 'A', 1, ' '}, {"LYS", 'A', 52, ' '}, {"XYZ", 'A', 52, 'A'}, {"GLY", 'A', 52, 'B'}}));
    WriteFile(Dir + "/a.fasta", ">r1\nMKG\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find(
                  "colmark: warning: r1: marked residues with insertion codes share the numbers 52; RasMol "
                  "selects by number only, so those column sets select each of them\n"),
              std::string::npos)
        << r.Stderr;
    // The insertion code stays joined to its number, as in 52A, while the residue name stands
    // apart.
    EXPECT_NE(r.Stderr.find(
                  "colmark: warning: r1: 1 residue(s) of chain A are left out of its letters (name not in "
                  "the residue table): XYZ 52A\n"),
              std::string::npos)
        << r.Stderr;
}

// A chain that yields no residue to align is a failed part with its reason, never a summary of
// 0 residues. The real DNA entry 133D, its waters written as ATOM records of a chain W of their
// own, as molecular-dynamics programs write solvent.
TEST_F(DiagnosticsRun, AChainWithoutResiduesToAlignFailsWithItsReason)
{
    std::string pdb = ReadFile(std::string(COLMARK_TEST_DATA) + "/pdb/133d.pdb");
    std::size_t start = 0, waters = 0;
    while (start < pdb.size()) {
        // The last line may lack a line break; find then returns npos, and the minimum cuts it to
        // the end of the text.
        const std::size_t end = std::min(pdb.find('\n', start), pdb.size());
        // PDB fields have fixed columns: record name at offset 0, residue name at 17, chain at 21.
        // The length test makes sure that offset 21 lies inside this line before it is read or
        // written.
        if (end - start > 21 && pdb.compare(start, 6, "HETATM") == 0 &&
            pdb.compare(start + 17, 3, "HOH") == 0) {
            // Both record names are six characters long, so the replacement shifts nothing and end
            // stays valid.
            pdb.replace(start, 6, "ATOM  ");
            pdb[start + 21] = 'W';
            ++waters;
        }
        start = end + 1;
    }
    // The message checked below repeats this count. If the data file or the rewriting changes, the
    // test stops here instead of failing later with a less clear reason.
    ASSERT_EQ(waters, 49u);
    WriteFile(Dir + "/s.pdb", pdb);
    WriteFile(Dir + "/a.fasta", ">133D_A\nCGCGCG\n");
    WriteFile(Dir + "/colmark.ini", std::string(Task) + "[WATERS]\nrow=133D_A\nchain=W\n[133D_A]\nchain=A\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    // [WATERS] is the first part in the configuration, so its error must open the output.
    EXPECT_EQ(r.Stdout.rfind("error in WATERS\r\n", 0), 0u) << r.Stdout;
    EXPECT_NE(r.Stderr.find("colmark: error in WATERS: chain W has no residue to align: none of its 49 "
                            "residues (HOH) is an amino acid or nucleotide that colmark knows\n"),
              std::string::npos)
        << r.Stderr;
    // The DNA chain: a failure of that kind while the readers do not know its names, residues once
    // they do; never a part of 0 residues.
    const bool failed = r.Stdout.find("error in 133D_A\r\n") != std::string::npos;
    // Compares two truth values: the detailed reason has to appear exactly when standard output
    // reports the part as failed. Either outcome passes, a mismatch does not.
    EXPECT_EQ(
        r.Stderr.find("colmark: error in 133D_A: chain A has no residue to align: none of its 5 residues "
                      "(DC, DG) is an amino acid or nucleotide that colmark knows\n") != std::string::npos,
        failed)
        << r.Stderr;
    // The leading blank keeps counts such as "10 residues" from matching.
    EXPECT_EQ(r.Stderr.find(" 0 residues"), std::string::npos) << r.Stderr;
}

// A real Amber output (PyMOL's helix_amber.pdb): caps (ACE, NME) and Amber's histidine and
// cystine names are ATOM records the residue table does not know. Messages keep each name apart
// from its number ("ACE 1", never "ACE1"); chain B, a capped cystine, has nothing to align.
TEST_F(DiagnosticsRun, AmberNamesAreNamedApartFromTheirNumbers)
{
    fs::copy_file(std::string(COLMARK_TEST_DATA) + "/pdb/helix_amber.pdb", Dir + "/s.pdb");
    // The row has 22 letters, while the chain has 24 residues including its two caps. CYX, HIE,
    // HID and HIP have no letters, which leaves 24 - 6 = 18 residues. They still span columns
    // 1-22, since the four unknown names lie inside the helix.
    WriteFile(Dir + "/a.fasta", ">helix\nARDNCEQGHHHILMKFPSTWVY\n");
    // pdb_lenient=1 still belongs to [check_task]. [helix] names no chain and is reported with the
    // blank one.
    WriteFile(Dir + "/colmark.ini",
              std::string(Task) + "pdb_lenient=1\n[helix]\n[capped]\nrow=helix\nchain=B\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "error in capped\r\n\r\n");
    // Each line is searched for separately, so their order is not fixed by this test.
    for (const char* line : {"colmark: helix: chain (blank): 18 residues, 18 in row letters, 0 under gaps of "
                             "the row, 18 identical "
                             "(100.0%), columns 1-22\n",
                             "colmark: warning: helix: 6 residue(s) of chain (blank) are left out of its "
                             "letters (name not in the "
                             "residue table): ACE 1, CYX 6, HIE 10, HID 11, HIP 12, NME 24\n",
                             "colmark: error in capped: chain B has no residue to align: none of its 3 "
                             "residues (ACE, CYX, NME) is "
                             "an amino acid or nucleotide that colmark knows\n"})
        EXPECT_NE(r.Stderr.find(line), std::string::npos) << line << r.Stderr;
}

#ifdef __linux__
// An alignment awaited from a terminal is announced, or the tool looks hung; it is still read
// to the end (Ctrl-D). From a pipe nothing is said of it.
TEST_F(DiagnosticsRun, AnAlignmentAwaitedFromATerminalIsAnnounced)
{
    // Task is not used because it sets fasta_file, and the alignment must come from standard input
    // here.
    WriteFile(Dir + "/colmark.ini", "[check_task]\npdb_file=s.pdb\nscr_file=out.scr\n[r1]\nchain=A\n");
    WriteFile(Dir + "/s.pdb", TwoChains());
    const std::string warning =
        "colmark: warning: no fasta_file in [check_task]: reading the alignment from standard input "
        "(end it with Ctrl-D)\n";
    for (const TStandardInput input : {TStandardInput::Terminal, TStandardInput::Pipe}) {
        const bool terminal = input == TStandardInput::Terminal;
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        // Without this the second round could pass on the script left by the first.
        fs::remove(Dir + "/out.scr");
        // The sequence is split over two lines on purpose: a reader that stopped after the first
        // would get MKAG, and the five residues and column 5 checked below would be missing.
        TToolResult r = RunProgram(ColmarkPath(), {}, Dir, ">r1\nMKAG\nW\n", "", input);
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Stdout, "\r\n");
        const std::size_t at = r.Stderr.find(warning);
        // One check for both rounds: the warning must be there for a terminal and must be absent
        // for a pipe.
        EXPECT_EQ(at != std::string::npos, terminal) << r.Stderr;
        if (terminal) {
            EXPECT_EQ(r.Stderr.find(warning, at + 1), std::string::npos) << "said twice";
        }
        // Both lines of the row arrived.
        EXPECT_NE(
            r.Stderr.find("colmark: r1: chain A: 5 residues, 5 in row letters, 0 under gaps of the row, 5 "
                          "identical (100.0%), columns 1-5\n"),
            std::string::npos)
            << r.Stderr;
        // TRP5 is matched by the W on the second input line, so this marked line shows that it
        // reached the script too.
        EXPECT_NE(ReadFile(Dir + "/out.scr").find("define col5 col5 or TRP5:A"), std::string::npos);
    }
}
#endif

TEST_F(DiagnosticsRun, SeveralChainsToOneRow)
{
    // A homodimer: both chains go to one row, each part under its own label.
    std::string pdb =
        AtomLines({{"MET", 'A', 1, ' '}, {"LYS", 'A', 2, ' '}, {"MET", 'B', 1, ' '}, {"LYS", 'B', 2, ' '}});
    // The sections need different names, since repeated ones take the keys of the first; row= is
    // what sends both to the same row.
    WriteFile(Dir + "/colmark.ini",
              std::string(Task) + "[DIMER_A]\nrow=DIMER\nchain=A\n[DIMER_B]\nrow=DIMER\nchain=B\n");
    WriteFile(Dir + "/s.pdb", pdb);
    WriteFile(Dir + "/a.fasta", ">DIMER\nMK\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "\r\n");
    const std::vector<std::string> s = SplitCrLf(ReadFile(Dir + "/out.scr"));
    // Guards the iterators below: begin() + 7 needs at least seven lines.
    ASSERT_GT(s.size(), 6u);
    // The first three lines are the empty sets of the two columns and the empty union. The marked
    // lines follow in the order of the sections, so both residues of chain A come before those of
    // chain B.
    EXPECT_EQ(std::vector<std::string>(s.begin() + 3, s.begin() + 7),
              (std::vector<std::string>{"define col1 col1 or MET1:A", "define col2 col2 or LYS2:A",
                                        "define col1 col1 or MET1:B", "define col2 col2 or LYS2:B"}));
}

}  // namespace
