#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "RunTool.h"
#include "TestSupport.h"
#include "alignment/uNamedRowLoad.h"
#include "alignment/uSequences.h"
#include "check/uPartLookup.h"
#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

namespace {

// One CA atom per (model, chain, residue number); MODEL records when model > 0.
std::string Pdb(const std::vector<std::pair<int, char>>& modelChains)
{
    std::string text;
    int serial = 1, lastModel = 0;
    for (auto [model, chain] : modelChains) {
        if (model != lastModel && model > 0) {
            if (lastModel > 0) text += "ENDMDL\n";
            char line[90];
            std::snprintf(line, sizeof line, "MODEL     %4d\n", model);
            text += line;
            lastModel = model;
        }
        char line[100];
        std::snprintf(line, sizeof line,
                      "ATOM  %5d  CA  ALA %c%4d    %8.3f%8.3f%8.3f%6.2f%6.2f           C  \n", serial, chain,
                      serial, 1.0, 2.0, 3.0, 1.0, 20.0);
        text += line;
        ++serial;
    }
    return text;
}

std::unique_ptr<TProtein> Load(const std::string& text)
{
    std::string dir = MakeTempDir("lookup");
    WriteFile(dir + "/s.pdb", text);
    auto protein = std::make_unique<TProtein>(dir + "/s.pdb");
    protein->Load();
    std::filesystem::remove_all(dir);
    return protein;
}

// The chain a part of that model and chain finds (the row is left missing), nullptr when none.
const TChain* ChainOf(const TProtein& p, std::int32_t model, const std::string& chain)
{
    TChainSpec spec;
    spec.Label = "x";
    spec.ModelNumber = model;
    spec.Chain = chain;
    const TPartTarget target = FindPartTarget(p, TAlignment{}, spec);
    EXPECT_FALSE(target.Found);  // no row
    return target.Chain;
}

TFailureKind FailureOf(const TProtein& p, std::int32_t model, const std::string& chain)
{
    TChainSpec spec;
    spec.Label = "x";
    spec.ModelNumber = model;
    spec.Chain = chain;
    return FindPartTarget(p, TAlignment{}, spec).Failure;
}

TEST(FindPartTarget, ModelRules)
{
    auto only5 = Load(Pdb({{5, 'A'}}));
    const TChain* c = ChainOf(*only5, -1, "A");  // no model given: the first, whatever its number
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Model->ModelNumber, 5);

    auto models13 = Load(Pdb({{1, 'A'}, {3, 'A'}}));
    EXPECT_EQ(FailureOf(*models13, 2, "A"), TFailureKind::NoModel);
    ASSERT_NE(ChainOf(*models13, 3, "A"), nullptr);
    EXPECT_EQ(ChainOf(*models13, 3, "A")->Model->ModelNumber, 3);
    TChainSpec third;
    third.ModelNumber = 3;
    EXPECT_EQ(FindPartTarget(*models13, TAlignment{}, third).ModelPosition, 2);

    auto empty = Load("");
    EXPECT_EQ(FailureOf(*empty, -1, "A"), TFailureKind::NoStructure);
    EXPECT_EQ(FailureOf(*only5, -1, "Z"), TFailureKind::NoChain);
}

TEST(FindPartTarget, LetterRules)
{
    auto p = Load(Pdb({{0, 'B'}, {0, 'A'}, {0, ' '}}));
    EXPECT_EQ(ChainOf(*p, -1, "a")->ChainID, 'A');  // raised to upper case
    EXPECT_EQ(ChainOf(*p, -1, "-")->ChainID, ' ');  // '-' finds the blank chain
    EXPECT_EQ(ChainOf(*p, -1, " ")->ChainID, ' ');
    EXPECT_EQ(ChainOf(*p, -1, "Z"), nullptr);
    EXPECT_EQ(ChainOf(*p, -1, "AB")->ChainID, 'A');  // a PDB file's chain: the first character

    auto noBlank = Load(Pdb({{0, 'B'}, {0, 'A'}}));
    EXPECT_EQ(ChainOf(*noBlank, -1, "-")->ChainID, 'B');  // else the first chain
    EXPECT_EQ(ChainOf(*noBlank, -1, " "), nullptr);       // the fallback is for '-' only

    auto dash = Load(Pdb({{0, 'B'}, {0, '-'}}));
    EXPECT_EQ(ChainOf(*dash, -1, " ")->ChainID, '-');

    auto lower = Load(Pdb({{0, 'a'}}));
    EXPECT_EQ(ChainOf(*lower, -1, "a")->ChainID, 'a');  // as written first
    EXPECT_EQ(ChainOf(*lower, -1, "A"), nullptr);

    auto both = Load(Pdb({{0, 'C'}, {0, 'c'}, {0, 'H'}}));
    EXPECT_EQ(ChainOf(*both, -1, "c")->ChainID, 'c');
    EXPECT_EQ(ChainOf(*both, -1, "C")->ChainID, 'C');
    EXPECT_EQ(ChainOf(*both, -1, "h")->ChainID, 'H');  // raised when no chain has it as written
}

// The row: the label unless row= names another, found exactly; the part is found only with it.
TEST(FindPartTarget, RowIsTheLabelUnlessNamed)
{
    auto p = Load(Pdb({{0, 'A'}}));
    TAlignment a;
    a.AddRow(TextRow("A", "seqA"));
    a.AddRow(TextRow("A", "other"));
    AddRuler(a);
    TChainSpec spec;
    spec.Label = "seqA";
    TPartTarget target = FindPartTarget(*p, a, spec);
    EXPECT_TRUE(target.Found);
    EXPECT_EQ(target.Row, 0);
    spec.RowName = "other";
    EXPECT_EQ(FindPartTarget(*p, a, spec).Row, 1);
    spec.RowName = "OTHER";
    target = FindPartTarget(*p, a, spec);
    EXPECT_FALSE(target.Found);
    EXPECT_EQ(target.Failure, TFailureKind::NoRow);
    EXPECT_NE(target.Chain, nullptr);  // found before the row was looked for
}

TEST(ScriptChainLetter, TheAlignedChainAsTheFileWritesIt)
{
    TChain h;
    h.ChainID = 'H';
    TChain blank;
    blank.ChainID = '-';
    EXPECT_EQ(ScriptChainLetter('h', h), 'H');
    EXPECT_EQ(ScriptChainLetter('H', h), 'H');
    EXPECT_EQ(ScriptChainLetter('-', h), '-');  // no chain given: none in the script
    EXPECT_EQ(ScriptChainLetter(' ', blank), ' ');
}

TEST(IndexOfRowNamed, ExactFirstMatch)
{
    TAlignment a;
    a.AddRow(TextRow("a", "seqa"));
    a.AddRow(TextRow("a", "seqA"));
    a.AddRow(TextRow("a", "seqA"));
    EXPECT_EQ(IndexOfRowNamed(a, "seqA"), 1);
    EXPECT_EQ(IndexOfRowNamed(a, "seqA "), -1);
    EXPECT_EQ(IndexOfRowNamed(a, "SEQA"), -1);
    EXPECT_EQ(IndexOfRowNamed(a, ""), -1);
    // The ruler's name is empty, yet an empty label (a section of blanks) must not find it;
    // a loaded row without a name is still found, before and behind the ruler.
    AddRuler(a);
    EXPECT_EQ(IndexOfRowNamed(a, ""), -1);
    a.AddRow(TextRow("ac", ""));
    EXPECT_EQ(IndexOfRowNamed(a, ""), 4);
    const std::string dir = MakeTempDir("rows");
    TAlignment loaded;
    WriteFile(dir + "/rows.fasta", ">seqA\nac\n");
    LoadNamedRows(loaded, dir + "/rows.fasta", {}, [](const std::string&) { return true; });
    EXPECT_EQ(IndexOfRowNamed(loaded, ""), -1);  // the loader's ruler
    EXPECT_EQ(IndexOfRowNamed(loaded, "seqA"), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
