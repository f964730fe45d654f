#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Gzip.h"
#include "RunTool.h"

namespace fs = std::filesystem;

namespace {

std::string SetKey(const std::string& ini, const std::string& key, const std::string& value)
{
    return std::regex_replace(ini, std::regex("(^|\n)" + key + "=[^\r\n]*"), "$1" + key + "=" + value);
}

std::string KeyValue(const std::string& ini, const std::string& key)
{
    std::smatch m;
    EXPECT_TRUE(std::regex_search(ini, m, std::regex("(^|\n)" + key + "=([^\r\n]*)"))) << key;
    return m[2];
}

// How a golden case's inputs are handed over.
enum class TInputs { Cif, CifGz, CifNamedPdb, PdbGz, AlignmentGz, AlignmentGzOnStdin };

struct TFormatCase {
    const char* Case;
    TInputs Inputs;
};

class GoldenCaseFormats : public ::testing::TestWithParam<TFormatCase> {};

// The script with each marked line cut after "define colK colK or ".
std::string WithoutSelections(const std::string& script)
{
    std::string out;
    std::size_t at = 0;
    while (at < script.size()) {
        std::size_t end = script.find('\n', at);
        end = end == std::string::npos ? script.size() : end + 1;
        std::string line = script.substr(at, end - at);
        const std::size_t space = line.find(' ', 11);
        if (line.rfind("define col", 0) == 0 && space != std::string::npos) {
            const std::string name = line.substr(7, space - 7);
            const std::string prefix = "define " + name + " " + name + " or ";
            if (line.rfind(prefix, 0) == 0) line = prefix + "\n";
        }
        out += line;
        at = end;
    }
    return out;
}

}  // namespace

// The golden cases give byte for byte the same script, output and exit code when the structure
// is gemmi's mmCIF conversion (plain or gzip, whatever its name) or a gzip of the PDB file, and
// when the alignment is a gzip file or gzip data on standard input.
TEST_P(GoldenCaseFormats, GiveTheScriptOfThePdbAndFastaFiles)
{
    const TFormatCase& c = GetParam();
    const fs::path source = fs::path(COLMARK_TEST_DATA) / "cases" / c.Case;
    const std::string dir = MakeTempDir("formats");
    std::string ini = ReadFile((source / "colmark.ini").string());
    const fs::path pdb = source / KeyValue(ini, "pdb_file");
    const fs::path alignment = source / KeyValue(ini, "fasta_file");
    const std::string cifGz =
        (fs::path(COLMARK_TEST_DATA) / "cif" / (std::string(c.Case) + ".cif.gz")).string();
    std::string stdinText;
    auto useStructure = [&](const std::string& name, const std::string& bytes) {
        WriteFile(dir + "/" + name, bytes);
        ini = SetKey(ini, "pdb_file", name);
    };
    fs::copy_file(pdb, fs::path(dir) / pdb.filename());
    fs::copy_file(alignment, fs::path(dir) / alignment.filename());
    switch (c.Inputs) {
        case TInputs::Cif:
            useStructure("entry.cif", Gunzip(cifGz));
            break;
        case TInputs::CifGz:
            useStructure("entry.cif.gz", ReadFile(cifGz));
            break;
        case TInputs::CifNamedPdb:
            useStructure("entry.pdb", Gunzip(cifGz));
            break;
        case TInputs::PdbGz:
            useStructure("entry.ent.gz", Gzip(ReadFile(pdb.string())));
            break;
        case TInputs::AlignmentGz:
            WriteFile(dir + "/rows.gz", Gzip(ReadFile(alignment.string())));
            ini = SetKey(ini, "fasta_file", "rows.gz");
            break;
        case TInputs::AlignmentGzOnStdin:
            stdinText = Gzip(ReadFile(alignment.string()));
            ini = SetKey(ini, "fasta_file", "");
            break;
    }
    WriteFile(dir + "/colmark.ini", ini);
    TToolResult r = RunProgram(ColmarkPath(), {}, dir, stdinText);
    const fs::path expected = source / "expected";
    EXPECT_EQ(r.ExitCode, std::stoi(ReadFile((expected / "exit_code").string())));
    EXPECT_EQ(r.Stdout, ReadFile((expected / "stdout").string()));
    EXPECT_EQ(WithoutNotes(r.Stderr), ReadFile((expected / "stderr").string()));
    const std::string script = ReadFile(dir + "/out.scr");
    const std::string golden = ReadFile((expected / "out.scr").string());
    if (c.Inputs == TInputs::Cif || c.Inputs == TInputs::CifGz || c.Inputs == TInputs::CifNamedPdb) {
        // RasMol names an mmCIF file's residues in its own way (label chains, atom numbers where a
        // name is ambiguous; the RasMol tests check what they select): the same marks, line by line.
        EXPECT_TRUE(WithoutSelections(script) == WithoutSelections(golden));
    } else {
        EXPECT_TRUE(script == golden);
    }
    fs::remove_all(dir);
}

namespace {

std::vector<TFormatCase> AllFormatCases()
{
    std::vector<TFormatCase> cases;
    for (const char* name : {"cytochrome_c_d1yeb", "elastase_1ppg_insertion_codes", "ferredoxin_1a70",
                             "hemoglobin_2hhb", "hiv_protease_hivp"})
        for (TInputs inputs : {TInputs::Cif, TInputs::CifGz, TInputs::PdbGz, TInputs::AlignmentGz})
            cases.push_back({name, inputs});
    cases.push_back({"hemoglobin_2hhb", TInputs::CifNamedPdb});
    cases.push_back({"hemoglobin_2hhb", TInputs::AlignmentGzOnStdin});
    return cases;
}

std::string FormatCaseName(const ::testing::TestParamInfo<TFormatCase>& info)
{
    const char* inputs[] = {"Cif", "CifGz", "CifNamedPdb", "PdbGz", "AlignmentGz", "AlignmentGzOnStdin"};
    std::string name = std::string(info.param.Case) + "_" + inputs[static_cast<int>(info.param.Inputs)];
    return name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(RealData, GoldenCaseFormats, ::testing::ValuesIn(AllFormatCases()), FormatCaseName);

namespace {

// Two chains of three residues, one named by two characters, as large assemblies name them.
const char* const TwoChainCif = R"(data_x
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.label_atom_id
_atom_site.label_comp_id
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.auth_seq_id
_atom_site.auth_asym_id
ATOM 1 CA MET 1 0 0 1 A
ATOM 2 CA LYS 2 0 0 2 A
ATOM 3 CA TRP 3 0 0 3 A
ATOM 4 CA MET 4 0 0 1 AA
ATOM 5 CA LYS 5 0 0 2 AA
ATOM 6 CA TRP 6 0 0 3 AA
)";

const char* const Task = "[check_task]\npdb_file=s.cif\nfasta_file=a.fasta\nscr_file=out.scr\n";

struct TChainRun {
    std::string Stdout;
    std::string Stderr;
    std::vector<std::string> Marked;
};

TChainRun RunWithChain(const std::string& structure, const std::string& chain)
{
    const std::string dir = MakeTempDir("chains");
    WriteFile(dir + "/s.cif", structure);
    WriteFile(dir + "/a.fasta", ">r\nMKW\n");
    WriteFile(dir + "/colmark.ini", std::string(Task) + "[r]\nchain=" + chain + "\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, dir);
    EXPECT_EQ(r.ExitCode, 0);
    TChainRun run{r.Stdout, r.Stderr, {}};
    const std::string script = ReadFile(dir + "/out.scr");
    std::size_t at = 0;
    while ((at = script.find(" or ", at)) != std::string::npos) {
        const std::size_t end = script.find('\r', at);
        const std::string tail = script.substr(at + 4, end - at - 4);
        if (tail.rfind("col", 0) != 0 && tail != "none") run.Marked.push_back(tail);
        at = end;
    }
    fs::remove_all(dir);
    return run;
}

}  // namespace

TEST(LongChainNames, AnMmcifChainIsNamedByItsWholeNameAndSelectedByItsAtoms)
{
    // RasMol takes the first character of an mmCIF chain's name, so chains A and AA are one chain
    // to it, with two residues of each number: both select their residues by atom numbers.
    const TChainRun a = RunWithChain(TwoChainCif, "A");
    EXPECT_EQ(a.Marked, (std::vector<std::string>{"atomno=1", "atomno=2", "atomno=3"}));
    EXPECT_EQ(WithoutNotes(a.Stderr), "");

    const TChainRun aa = RunWithChain(TwoChainCif, "AA");
    EXPECT_EQ(aa.Stdout, "\r\n");
    EXPECT_EQ(aa.Marked, (std::vector<std::string>{"atomno=4", "atomno=5", "atomno=6"}));
    EXPECT_EQ(WithoutNotes(aa.Stderr).find("warning"), std::string::npos);

    // The whole name, case kept: no chain is called "aa".
    EXPECT_EQ(RunWithChain(TwoChainCif, "aa").Stdout, "error in r\r\n\r\n");
}

TEST(LongChainNames, APdbStructureKeepsTakingTheFirstCharacter)
{
    const std::string pdb =
        "ATOM      1  CA  MET A   1       1.000   0.000   0.000  1.00 20.00           C  \n"
        "ATOM      2  CA  LYS A   2       2.000   0.000   0.000  1.00 20.00           C  \n"
        "ATOM      3  CA  TRP A   3       3.000   0.000   0.000  1.00 20.00           C  \n";
    const TChainRun run = RunWithChain(pdb, "AB");
    EXPECT_EQ(run.Marked, (std::vector<std::string>{"MET1:A", "LYS2:A", "TRP3:A"}));
    EXPECT_EQ(WithoutNotes(run.Stderr), "");
}

// Residues that share a number through insertion codes: RasMol cannot tell them apart by name in
// a PDB file (a warning says so), but the script for an mmCIF file selects them by their atoms.
TEST(InsertionCodes, OnlyAPdbStructureWarnsThatRasMolSelectsByNumber)
{
    const fs::path data(COLMARK_TEST_DATA);
    for (const auto& [folder, warned] : {std::pair{data / "cases" / "elastase_1ppg_insertion_codes", true},
                                         std::pair{data / "cif_rasmol" / "urokinase_4zhl", false}}) {
        SCOPED_TRACE(folder.string());
        const std::string dir = MakeTempDir("insertions");
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
        const TToolResult r = RunProgram(ColmarkPath(), {}, dir);
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Stderr.find("RasMol selects by number only") != std::string::npos, warned) << r.Stderr;
        fs::remove_all(dir);
    }
}
