#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunTool.h"

namespace fs = std::filesystem;

namespace {

const fs::path Data = fs::path(COLMARK_TEST_DATA);

std::string Copied(const std::string& dir, const fs::path& file)
{
    fs::copy_file(file, fs::path(dir) / file.filename(), fs::copy_options::overwrite_existing);
    return file.filename().string();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// The lines of text that contain what.
std::vector<std::string> LinesWith(const std::string& text, const std::string& what)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text))
        if (line.find(what) != std::string::npos) lines.push_back(line);
    return lines;
}

// The reference cases run through the tool: the score file equals the reference's columns, every
// count and every printed digit, whether the parts share one structure file or each has its own;
// standard error carries the totals of the reference.
struct TScoreCase {
    const char* Name;
    const char* Configuration;  // the parts and the structure files; the task's other keys follow
    const char* Columns;        // the reference
    const char* Totals;
};

void PrintTo(const TScoreCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ReferenceScores : public ::testing::TestWithParam<TScoreCase> {};

TEST_P(ReferenceScores, ScoreFileAndTotalsLineEqualTheReference)
{
    const TScoreCase& c = GetParam();
    const std::string dir = MakeTempDir("scores");
    for (const fs::path& file :
         {Data / "cases/hemoglobin_2hhb/2hhb.pdb", Data / "scores/globin3_2hhb/globins.fasta",
          Data / "scores/globin3_2hhb/split/2hhbA.pdb.gz", Data / "scores/globin3_2hhb/split/2hhbB.pdb.gz",
          Data / "scores/globin3_2hhb/split/2hhbD.pdb.gz", Data / "scores/tnfr4/combined.pdb.gz",
          Data / "scores/tnfr4/sample_3Dseq1.aln", Data / "scores/proteases6/proteases_small.aln"})
        Copied(dir, file);
    for (const char* entry : {"1MZDA", "3G01B", "2RDLB", "1EUFA", "1OP8F", "4KGAB"})
        Copied(dir, Data / "scores/proteases6" / (std::string(entry) + ".pdb.gz"));
    WriteFile(dir + "/colmark.ini", std::string(c.Configuration));
    const TToolResult r = RunProgram(ColmarkPath(), {}, dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(ReadFile(dir + "/scores.tsv"), ReadFile((Data / "scores" / c.Columns).string()));
    EXPECT_EQ(LinesWith(r.Stderr, "structural consistency"), std::vector<std::string>{c.Totals});
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    RealData, ReferenceScores,
    ::testing::Values(
        TScoreCase{
            "globins_one_file",
            "[check_task]\npdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\n"
            "score_file=scores.tsv\n[HBA_HUMAN]\nchain=A\n[HBB_HUMAN]\nchain=B\n[HBB_HORSE]\nchain=D\n",
            "globin3_2hhb/columns.tsv",
            "colmark: structural consistency: evaluated 77.34%, APDB 73.72%, iRMSD 0.62 A, NiRMSD 0.80 A "
            "(3 structures, 3 pairs)"},
        TScoreCase{
            "globins_a_file_per_chain",
            "[check_task]\npdb_file=2hhbA.pdb.gz\nfasta_file=globins.fasta\nscr_file=out.scr\n"
            "score_file=scores.tsv\n[HBA_HUMAN]\nchain=A\n[HBB_HUMAN]\nchain=B\npdb_file=2hhbB.pdb.gz\n"
            "[HBB_HORSE]\nchain=D\npdb_file=2hhbD.pdb.gz\n",
            "globin3_2hhb/columns.tsv",
            "colmark: structural consistency: evaluated 77.34%, APDB 73.72%, iRMSD 0.62 A, NiRMSD 0.80 A "
            "(3 structures, 3 pairs)"},
        TScoreCase{
            "tnf_receptors",
            "[check_task]\npdb_file=combined.pdb.gz\nfasta_file=sample_3Dseq1.aln\nscr_file=out.scr\n"
            "score_file=scores.tsv\n[TNFR10-2]\nchain=A\n[TNFR14-2]\nchain=B\n[TNFR16-2]\nchain=C\n"
            "[TNFR2-2]\nchain=D\n",
            "tnfr4/columns.tsv",
            "colmark: structural consistency: evaluated 79.67%, APDB 87.24%, iRMSD 0.63 A, NiRMSD 0.79 A "
            "(4 structures, 6 pairs)"},
        // Six serine proteases, each in its own file, placed on their homologs' rows by BLOSUM62
        // (the extracts carry B-factors like " 104.2", read leniently); the totals are T-Coffee's
        // on the same map.
        TScoreCase{
            "serine_proteases_a_file_each",
            "[check_task]\npdb_file=1MZDA.pdb.gz\nfasta_file=proteases_small.aln\nscr_file=out.scr\n"
            "score_file=scores.tsv\nscoring=blosum62\npdb_lenient=1\n"
            "[GRAK_MOUSE]\nrow=sp|O35205|GRAK_MOUSE\nchain=A\n"
            "[GRAE_MOUSE]\nrow=sp|P08884|GRAE_MOUSE\npdb_file=3G01B.pdb.gz\nchain=B\n"
            "[MCPT5_MOUSE]\nrow=sp|P21844|MCPT5_MOUSE\npdb_file=2RDLB.pdb.gz\nchain=B\n"
            "[GRZ2_RAT]\nrow=sp|Q06606|GRZ2_RAT\npdb_file=1EUFA.pdb.gz\nchain=A\n"
            "[GRAA_BOVIN]\nrow=sp|Q7YRZ7|GRAA_BOVIN\npdb_file=1OP8F.pdb.gz\nchain=F\n"
            "[KLK4_HUMAN]\nrow=sp|Q9Y5K2|KLK4_HUMAN\npdb_file=4KGAB.pdb.gz\nchain=B\n",
            "proteases6/columns.tsv",
            "colmark: structural consistency: evaluated 76.32%, APDB 83.59%, iRMSD 0.63 A, NiRMSD 0.83 A "
            "(6 structures, 15 pairs)"}));

class SeveralStructures : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = MakeTempDir("structures");
        for (const char* chain : {"A", "B", "D"})
            Copied(Dir, Data / "scores/globin3_2hhb/split" / (std::string("2hhb") + chain + ".pdb.gz"));
        Copied(Dir, Data / "cases/hemoglobin_2hhb/2hhb.pdb");
        Copied(Dir, Data / "scores/globin3_2hhb/globins.fasta");
    }
    void TearDown() override { fs::remove_all(Dir); }
    TToolResult Run(const std::string& configuration)
    {
        WriteFile(Dir + "/colmark.ini", configuration);
        return RunProgram(ColmarkPath(), {}, Dir);
    }
    std::string Dir;
};

// The RasMol script holds the task's structure: with the parts of other files named on standard
// error it is the script of the task's parts alone, and the map says each part's file.
TEST_F(SeveralStructures, RasMolScriptCoversTheTaskStructureAndTheMapNamesEachFile)
{
    const std::string task = "[check_task]\nfasta_file=globins.fasta\nunion_name=aligned\n";
    const TToolResult alone = Run(task +
                                  "pdb_file=2hhb.pdb\nscr_file=alone.scr\nmap_file=alone.tsv\n"
                                  "[HBA_HUMAN]\nchain=A\n");
    ASSERT_EQ(alone.ExitCode, 0) << alone.Stderr;
    const TToolResult several =
        Run(task +
            "pdb_file=2hhb.pdb\nscr_file=several.scr\nmap_file=several.tsv\njmol_file=several.spt\n"
            "[HBA_HUMAN]\nchain=A\n"
            "[HBB_HUMAN]\nchain=B\npdb_file=2hhbB.pdb.gz\n[HBB_HORSE]\nchain=D\npdb_file=2hhbD.pdb.gz\n");
    ASSERT_EQ(several.ExitCode, 0) << several.Stderr;
    EXPECT_EQ(ReadFile(Dir + "/several.scr"), ReadFile(Dir + "/alone.scr"));
    EXPECT_EQ(several.Stdout, alone.Stdout);
    // The warning names the RasMol script alone: the Jmol script loads every file and so holds
    // the other files' parts.
    const std::vector<std::string> leftOut = LinesWith(several.Stderr, "residues out");
    const auto leftOutLine = [](const std::string& part, const std::string& file) {
        return "colmark: warning: part '" + part + "' is in structure file '" + file +
               "', not in [check_task]'s: the RasMol script, which holds that one structure, leaves its "
               "residues out";
    };
    EXPECT_EQ(leftOut, (std::vector<std::string>{leftOutLine("HBB_HUMAN", "2hhbB.pdb.gz"),
                                                 leftOutLine("HBB_HORSE", "2hhbD.pdb.gz")}))
        << several.Stderr;
    EXPECT_EQ(LinesWith(ReadFile(Dir + "/several.spt"), "load FILES"),
              std::vector<std::string>{"load FILES \"2hhb.pdb\" \"2hhbB.pdb.gz\" \"2hhbD.pdb.gz\""});
    EXPECT_TRUE(LinesWith(alone.Stderr, "residues out").empty());

    // The task's structure under another name is the task's structure.
    const TToolResult sameFile = Run(task +
                                     "pdb_file=2hhb.pdb\nscr_file=same.scr\n[HBA_HUMAN]\nchain=A\n"
                                     "pdb_file=./2hhb.pdb\n");
    ASSERT_EQ(sameFile.ExitCode, 0) << sameFile.Stderr;
    EXPECT_EQ(ReadFile(Dir + "/same.scr"), ReadFile(Dir + "/alone.scr"));
    EXPECT_TRUE(LinesWith(sameFile.Stderr, "residues out").empty()) << sameFile.Stderr;

    // Today's columns for a run of one structure file; a column more with several.
    const std::vector<std::string> aloneMap = Lines(ReadFile(Dir + "/alone.tsv"));
    const std::vector<std::string> severalMap = Lines(ReadFile(Dir + "/several.tsv"));
    EXPECT_EQ(aloneMap[0],
              "part\tmodel\tchain\tresidue\tnumber\tinsertion_code\tletter\tcolumn\trow_letter\tidentical");
    EXPECT_EQ(severalMap[0], aloneMap[0] + "\tstructure_file");
    EXPECT_EQ(severalMap[1], aloneMap[1] + "\t2hhb.pdb");
    EXPECT_EQ(LinesWith(ReadFile(Dir + "/several.tsv"), "2hhbD.pdb.gz").size(), 146u);
}

// The fits of the structure files are said on standard error once for the run whenever an
// output superposes the files, however many do; never by the other outputs, never for one file.
TEST_F(SeveralStructures, TheFitsAreSaidOnceWhateverOutputsSuperpose)
{
    struct TCombination {
        const char* Outputs;  // the task's output keys
        bool Superposes;
    };
    const TCombination combinations[] = {
        {"", false},
        {"map_file=out.tsv\n", false},
        {"score_file=out.scores\nmap_file=out.tsv\n", false},
        {"pymol_file=out.pml\n", true},
        {"jmol_file=out.spt\n", true},
        {"html_file=out.html\n", true},
        {"pymol_file=out.pml\njmol_file=out.spt\n", true},
        {"jmol_file=out.spt\nhtml_file=out.html\nmap_file=out.tsv\n", true},
        {"pymol_file=out.pml\njmol_file=out.spt\nhtml_file=out.html\nmap_file=out.tsv\nscore_file=out."
         "scores\n",
         true},
    };
    const std::string task = "[check_task]\nfasta_file=globins.fasta\nunion_name=aligned\nscr_file=out.scr\n";
    const std::string parts =
        "[HBA_HUMAN]\nchain=A\n[HBB_HUMAN]\nchain=B\npdb_file=2hhbB.pdb.gz\n"
        "[HBB_HORSE]\nchain=D\npdb_file=2hhbD.pdb.gz\n";
    std::vector<std::string> fits;  // as the first combination that superposes says them
    for (const TCombination& c : combinations) {
        SCOPED_TRACE(c.Outputs);
        const TToolResult several = Run(task + "pdb_file=2hhb.pdb\n" + c.Outputs + parts);
        ASSERT_EQ(several.ExitCode, 0) << several.Stderr;
        const std::vector<std::string> said = LinesWith(several.Stderr, "superposition");
        if (!c.Superposes) {
            EXPECT_TRUE(said.empty()) << several.Stderr;
        } else if (fits.empty()) {
            ASSERT_EQ(said.size(), 2u) << several.Stderr;
            EXPECT_EQ(
                said[0].rfind("colmark: superposition: part 'HBB_HUMAN' (structure file '2hhbB.pdb.gz') onto "
                              "part 'HBA_HUMAN' (structure file '2hhb.pdb'): RMSD ",
                              0),
                0u);
            EXPECT_EQ(
                said[1].rfind("colmark: superposition: part 'HBB_HORSE' (structure file '2hhbD.pdb.gz') onto "
                              "part 'HBA_HUMAN' (structure file '2hhb.pdb'): RMSD ",
                              0),
                0u);
            fits = said;
        } else {
            EXPECT_EQ(said, fits) << several.Stderr;
        }
        // One structure file: nothing to superpose, nothing said.
        const TToolResult one = Run(task + "pdb_file=2hhb.pdb\n" + c.Outputs + "[HBA_HUMAN]\nchain=A\n");
        ASSERT_EQ(one.ExitCode, 0) << one.Stderr;
        EXPECT_TRUE(LinesWith(one.Stderr, "superposition").empty()) << one.Stderr;
    }
}

// A part's structure file that is missing fails that part alone, naming the file; one that is
// an output is refused before anything is written.
TEST_F(SeveralStructures, APartsMissingOrOverwrittenStructureFile)
{
    const std::string task = "[check_task]\npdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\n";
    const TToolResult missing = Run(task + "[HBA_HUMAN]\nchain=A\n[HBB_HUMAN]\nchain=B\npdb_file=none.pdb\n");
    EXPECT_EQ(missing.ExitCode, 0) << missing.Stderr;
    EXPECT_EQ(missing.Stdout, "error in HBB_HUMAN\r\n\r\n");
    EXPECT_EQ(LinesWith(missing.Stderr, "error in HBB_HUMAN: structure file 'none.pdb' not found").size(), 1u)
        << missing.Stderr;

    const TToolResult overwritten =
        Run(task + "score_file=2hhbB.pdb.gz\n[HBB_HUMAN]\nchain=B\npdb_file=2hhbB.pdb.gz\n");
    EXPECT_EQ(overwritten.ExitCode, 1);
    EXPECT_NE(overwritten.Stderr.find("The score file '2hhbB.pdb.gz' is the structure file '2hhbB.pdb.gz'"),
              std::string::npos)
        << overwritten.Stderr;
    EXPECT_GT(ReadFile(Dir + "/2hhbB.pdb.gz").size(), 20000u);
}

// With one structure the structural fields stay empty and the line says why; conservation is
// written all the same.
TEST_F(SeveralStructures, OneStructureGivesConservationOnlyAndSaysWhy)
{
    const TToolResult r = Run(
        "[check_task]\npdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\nscore_file=scores.tsv\n"
        "[HBA_HUMAN]\nchain=A\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(
        LinesWith(r.Stderr, "structural consistency"),
        std::vector<std::string>{"colmark: structural consistency: not scored: it takes two structures in "
                                 "different rows (1 structure, 0 pairs)"});
    const std::vector<std::string> lines = Lines(ReadFile(Dir + "/scores.tsv"));
    const std::vector<std::string> reference =
        Lines(ReadFile((Data / "scores/globin3_2hhb/columns.tsv").string()));
    ASSERT_EQ(lines.size(), reference.size());
    // Column 32: one structure, no pair; the conservation of the reference.
    EXPECT_EQ(lines[32], "32\t1\t0\t0\t0\t\t\t\t1.6645\t0.0000\t0.60450\t0.58704");
}

}  // namespace
