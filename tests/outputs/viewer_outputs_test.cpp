// The viewing outputs fed with made-up event sequences: the cases the real entries do not hold
// (models, blank chains, negative numbers, insertion codes, failed parts, unwritable files).
// The real clients run the real cases in viewer_clients_test.py.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RunTool.h"
#include "TestSupport.h"
#include "outputs/uJmolOutput.h"
#include "outputs/uPymolOutput.h"
#include "outputs/uResidueMapOutput.h"
#include "structure/uPDBStructure.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TPlacedResidue Res(std::int32_t column, const char* name, std::int32_t number, char insertion, char letter,
                   char rowLetter)
{
    TPlacedResidue r;
    r.Column = column;
    r.ResidueName = name;
    r.ResidueNumber = number;
    r.InsertionCode = insertion;
    r.Letter = letter;
    r.RowLetter = rowLetter;
    r.Identical = column > 0 && letter == rowLetter;
    return r;
}

struct TPartEvents {
    TPartInfo Info;
    std::vector<TPlacedResidue> Residues;
    bool Fails = false;
};

TPartInfo Part(std::int32_t index, const char* label, std::int32_t model, const char* chain,
               std::int32_t foundModel)
{
    TPartInfo p;
    p.Index = index;
    p.Label = label;
    p.RowName = label;
    p.ModelNumber = model;
    p.ChainId = chain;
    p.FoundChainId = std::string(chain) == "-" ? " " : chain;
    p.FoundModelNumber = foundModel;
    return p;
}

// Sends one run's events as the core sends them.
void Feed(TCheckOutput& out, const TRunInfo& run, const std::vector<TPartEvents>& parts)
{
    out.RunStarted(run);
    for (const TPartEvents& part : parts) {
        out.PartStarted(part.Info);
        for (const TPlacedResidue& r : part.Residues) {
            out.ResiduePlaced(part.Info, r);
            if (r.Identical) out.ResidueMarked(part.Info, r);
        }
        if (part.Fails)
            out.PartFailed(part.Info, TPartFailureInfo{TFailureKind::Other, "x"});
        else
            out.PartFinished(part.Info, TPartSummary{});
    }
    out.RunFinished();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Four columns. Part A (chain E): residues in columns 1, 2 and one only the structure opened;
// part B (blank chain, negative number, insertion code) marks column 1 too; part C fails after
// placing a residue. Column 3 stays empty, column 4 holds B's residue.
std::vector<TPartEvents> SampleParts(std::int32_t modelOfB)
{
    return {
        {Part(0, "A", -1, "E", 1),
         {Res(1, "ILE", 16, ' ', 'I', 'I'), Res(0, "GLY", 16, 'A', 'G', '-'),
          Res(2, "MSE", 17, ' ', 'M', 'M'), Res(3, "LYS", 18, ' ', 'K', 'R')}},
        {Part(1, "B\tx", modelOfB, "-", modelOfB == -1 ? 1 : modelOfB),
         {Res(1, "VAL", -3, ' ', 'V', 'V'), Res(4, "GLY", 186, 'B', 'G', 'G')}},
        {Part(2, "C", -1, "Z", 1), {Res(3, "ALA", 5, ' ', 'A', 'A')}, true},
    };
}

TRunInfo SampleRun(const TProtein* protein = nullptr)
{
    TRunInfo run;
    run.ColumnCount = 4;
    run.UnionName = "aligned";
    run.PdbFileName = "in/1abc.pdb";
    run.Protein = protein;
    return run;
}

std::string Written(TCheckOutput& out, const std::string& path, const TRunInfo& run,
                    const std::vector<TPartEvents>& parts)
{
    Feed(out, run, parts);
    return ReadFile(path);
}

class ViewerOutputs : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("viewer-outputs"); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Dir;
};

TEST_F(ViewerOutputs, MapHasOneLinePerResidueOfEveryFinishedPart)
{
    TResidueMapOutput out(Dir + "/map.tsv");
    EXPECT_EQ(Written(out, Dir + "/map.tsv", SampleRun(), SampleParts(-1)),
              "part\tmodel\tchain\tresidue\tnumber\tinsertion_code\tletter\tcolumn\trow_letter\tidentical\n"
              "A\t1\tE\tILE\t16\t\tI\t1\tI\tyes\n"
              "A\t1\tE\tGLY\t16\tA\tG\t\t-\tno\n"
              "A\t1\tE\tMSE\t17\t\tM\t2\tM\tyes\n"
              "A\t1\tE\tLYS\t18\t\tK\t3\tR\tno\n"
              "B x\t1\t\tVAL\t-3\t\tV\t1\tV\tyes\n"
              "B x\t1\t\tGLY\t186\tB\tG\t4\tG\tyes\n");
}

TEST_F(ViewerOutputs, NoFinishedPartGivesTheHeaderAndEmptySets)
{
    std::vector<TPartEvents> failed = {SampleParts(-1)[2]};
    TResidueMapOutput map(Dir + "/map.tsv");
    EXPECT_EQ(Written(map, Dir + "/map.tsv", SampleRun(), failed),
              std::string(TResidueMapOutput::Header) + "\n");
    TPymolOutput pymol(Dir + "/v.pml");
    std::string pml = Written(pymol, Dir + "/v.pml", SampleRun(), failed);
    // Four empty selections and an empty union, no tour.
    EXPECT_THAT(pml, HasSubstr("python\n_colmark_columns = [\n]\n"));
    EXPECT_THAT(pml, HasSubstr("_colmark_open(4, \"aligned\", \"structure\", _colmark_columns)\n"));
    EXPECT_THAT(pml, HasSubstr("orient structure\n"));
    TJmolOutput jmol(Dir + "/v.spt");
    std::string spt = Written(jmol, Dir + "/v.spt", SampleRun(), failed);
    EXPECT_THAT(spt, HasSubstr("define col3 none\n"));
    EXPECT_THAT(spt, HasSubstr("define aligned none\n"));
    EXPECT_THAT(spt, Not(HasSubstr("pause")));
}

// The selections and the tour are made in PyMOL's Python from one line per column with residues:
// number, message, and per residue object, chain, number with insertion code, name and label.
TEST_F(ViewerOutputs, PymolListsEachColumnsResiduesExactly)
{
    TPymolOutput out(Dir + "/v.pml");
    std::vector<std::string> lines = Lines(Written(out, Dir + "/v.pml", SampleRun(), SampleParts(-1)));
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("load in/1abc.pdb, structure"));
    EXPECT_TRUE(
        has("    (1, \"column 1: ILE16:E VAL-3\", [(\"structure\", \"E\", \"16\", \"ILE\", \"ILE16:E\"), "
            "(\"structure\", \"\", \"-3\", \"VAL\", \"VAL-3\")]),"));
    EXPECT_TRUE(
        has("    (2, \"column 2: MSE17:E\", [(\"structure\", \"E\", \"17\", \"MSE\", \"MSE17:E\")]),"));
    // The failed part's residue is not there: column 3 stays out of the list, and so of the tour.
    EXPECT_TRUE(
        has("    (4, \"column 4: GLY186B\", [(\"structure\", \"\", \"186B\", \"GLY\", \"GLY186B\")]),"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("    (", 0) == 0; }),
              3);
    EXPECT_TRUE(has("_colmark_open(4, \"aligned\", \"structure\", _colmark_columns)"));
    EXPECT_TRUE(has("color green, aligned"));
    EXPECT_TRUE(has("orient aligned"));
    // No stored scene: each copies the whole structure's state.
    for (const std::string& line : lines) EXPECT_NE(line.rfind("scene ", 0), 0u) << line;
    // PyMOL splits command lines at ';', also in comments.
    for (const std::string& line : lines) EXPECT_EQ(line.find(';'), std::string::npos) << line;
}

TEST_F(ViewerOutputs, PymolGivesEachUsedModelItsOwnObject)
{
    TProtein protein("x.pdb");
    protein.LoadFromText(
        "MODEL        5\nATOM      1  CA  ALA E   1       0.000   0.000   0.000  1.00  0.00           C\n"
        "ENDMDL\nMODEL        7\n"
        "ATOM      1  CA  ALA E   1       0.000   0.000   0.000  1.00  0.00           C\nENDMDL\n");
    ASSERT_EQ(protein.Count(), 2);
    std::vector<TPartEvents> parts = SampleParts(7);
    parts[0].Info.FoundModelNumber = 5;
    parts[0].Info.FoundModelPosition = 1;
    parts[1].Info.FoundModelPosition = 2;  // model 7, the second of the file
    TPymolOutput out(Dir + "/v.pml");
    std::string pml = Written(out, Dir + "/v.pml", SampleRun(&protein), parts);
    EXPECT_THAT(pml, HasSubstr("create model5, structure, 1, 1\ncreate model7, structure, 2, 1\n"));
    EXPECT_THAT(pml, HasSubstr("    (1, \"column 1: ILE16:E VAL-3/7\", [(\"model5\", \"E\", \"16\", \"ILE\", "
                               "\"ILE16:E\"), (\"model7\", \"\", \"-3\", \"VAL\", \"VAL-3/7\")]),\n"));
    EXPECT_THAT(pml, HasSubstr("_colmark_open(4, \"aligned\", \"model*\", _colmark_columns)\n"));
    EXPECT_THAT(pml, HasSubstr("disable structure\n"));
    EXPECT_THAT(
        pml,
        HasSubstr(
            "    (4, \"column 4: GLY186B/7\", [(\"model7\", \"\", \"186B\", \"GLY\", \"GLY186B/7\")]),\n"));
}

// Names PyMOL's parser or Python would misread are escaped in the Python literals.
TEST_F(ViewerOutputs, PymolEscapesQuotesAndSemicolonsInItsLiterals)
{
    std::vector<TPartEvents> parts = {{Part(0, "A", -1, "\"", 1), {Res(1, "A;B", 7, ' ', 'X', 'X')}}};
    TPymolOutput out(Dir + "/v.pml");
    std::string pml = Written(out, Dir + "/v.pml", SampleRun(), parts);
    EXPECT_THAT(pml, HasSubstr("[(\"structure\", \"\\\"\", \"7\", \"A\\x3bB\", \"A\\x3bB7:\\\"\")]"));
}

TEST_F(ViewerOutputs, PymolLoadsAnAwkwardPathThroughPython)
{
    TRunInfo run = SampleRun();
    run.PdbFileName = "my dir/a,b\\\"c.pdb";
    TPymolOutput out(Dir + "/v.pml");
    EXPECT_THAT(Written(out, Dir + "/v.pml", run, SampleParts(-1)),
                HasSubstr("/cmd.load(\"my dir/a,b\\\\\\\"c.pdb\", \"structure\")\n"));
}

TEST_F(ViewerOutputs, JmolNamesResiduesWithInsertionCodeChainAndModel)
{
    TJmolOutput out(Dir + "/v.spt");
    std::vector<std::string> lines = Lines(Written(out, Dir + "/v.spt", SampleRun(), SampleParts(2)));
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("load \"in/1abc.pdb\""));
    EXPECT_TRUE(has("define col1 [ILE]16:E/1 or ([VAL]-3/2 and chain=\" \")"));
    EXPECT_TRUE(has("define col3 none"));
    EXPECT_TRUE(has("define col4 ([GLY]186^B/2 and chain=\" \")"));
    EXPECT_TRUE(has("define aligned none or col1 or col2 or col4"));
    EXPECT_TRUE(has("echo \"column 4: GLY186B/2\""));
    // Jmol draws an echo only once "set echo" places it.
    EXPECT_LT(std::find(lines.begin(), lines.end(), "set echo top left"),
              std::find(lines.begin(), lines.end(), "echo \"column 1: ILE16:E VAL-3/2\""));
    // Part B's model 2 besides part A's model 1: Jmol must show every model, not the first only.
    EXPECT_TRUE(has("frame all"));
    // Three tour steps: the empty column is skipped.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "pause"), 3);
    for (const std::string& line : lines) EXPECT_EQ(line.find(';'), std::string::npos) << line;
}

TEST_F(ViewerOutputs, AnUnwritableFileRaisesNamingIt)
{
    const std::string path = Dir + "/no such dir/out";
    TResidueMapOutput map(path + ".tsv");
    EXPECT_THAT(MessageOf([&] { Feed(map, SampleRun(), SampleParts(-1)); }),
                HasSubstr("residue map '" + path + ".tsv': "));
    TPymolOutput pymol(path + ".pml");
    EXPECT_THAT(MessageOf([&] { Feed(pymol, SampleRun(), SampleParts(-1)); }),
                HasSubstr("PyMOL script '" + path + ".pml': "));
    TJmolOutput jmol(path + ".spt");
    EXPECT_THAT(MessageOf([&] { Feed(jmol, SampleRun(), SampleParts(-1)); }),
                HasSubstr("Jmol script '" + path + ".spt': "));
}

// The whole tool: the outputs named, and only those, are written beside the unchanged script;
// one that cannot be written ends the run with exit code 1 and a message naming it.
TEST_F(ViewerOutputs, TheToolWritesTheNamedOutputsOnly)
{
    const std::filesystem::path source =
        std::filesystem::path(COLMARK_TEST_DATA) / "cases" / "hemoglobin_2hhb";
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), Dir + "/" + entry.path().filename().string());
    const std::string ini = ReadFile(Dir + "/colmark.ini");
    const std::string script = ReadFile((source / "expected" / "out.scr").string());
    auto run = [&](const std::string& keys) {
        std::string text = ini;
        text.insert(text.find('\n') + 1, keys);
        WriteFile(Dir + "/colmark.ini", text);
        return RunProgram(ColmarkPath(), {}, Dir);
    };

    TToolResult r = run("jmol_file=view.spt\n");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(ReadFile(Dir + "/out.scr"), script);
    EXPECT_TRUE(std::filesystem::exists(Dir + "/view.spt"));
    EXPECT_FALSE(std::filesystem::exists(Dir + "/view.pml"));

    std::filesystem::create_directory(Dir + "/out");
    r = run("pymol_file=out/view.pml\nmap_file=no/map.tsv\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Stderr, HasSubstr("residue map 'no/map.tsv': File not found"));
    EXPECT_EQ(ReadFile(Dir + "/out.scr"), script);
    EXPECT_THAT(ReadFile(Dir + "/out/view.pml"), HasSubstr("load 2hhb.pdb, structure\n"));
}

}  // namespace
