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

std::string MessageOf(const TProtein& p, std::int32_t model, char chain)
{
    try {
        FindChain(p, model, chain);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

TEST(FindChain, ModelRules)
{
    auto only5 = Load(Pdb({{5, 'A'}}));
    TChain* c = FindChain(*only5, -1, 'A');  // no model given: the first, whatever its number
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Model->ModelNumber, 5);

    auto models13 = Load(Pdb({{1, 'A'}, {3, 'A'}}));
    EXPECT_EQ(MessageOf(*models13, 2, 'A'), "Index -1 is out of bounds in TProtein");
    ASSERT_NE(FindChain(*models13, 3, 'A'), nullptr);
    EXPECT_EQ(FindChain(*models13, 3, 'A')->Model->ModelNumber, 3);

    auto empty = Load("");
    EXPECT_EQ(MessageOf(*empty, -1, 'A'), "Index 0 is out of bounds in TProtein");
}

TEST(FindChain, LetterRules)
{
    auto p = Load(Pdb({{0, 'B'}, {0, 'A'}, {0, ' '}}));
    EXPECT_EQ(FindChain(*p, -1, 'a')->ChainID, 'A');  // raised to upper case
    EXPECT_EQ(FindChain(*p, -1, '-')->ChainID, ' ');  // '-' finds the blank chain
    EXPECT_EQ(FindChain(*p, -1, ' ')->ChainID, ' ');
    EXPECT_EQ(FindChain(*p, -1, 'Z'), nullptr);

    auto noBlank = Load(Pdb({{0, 'B'}, {0, 'A'}}));
    EXPECT_EQ(FindChain(*noBlank, -1, '-')->ChainID, 'B');  // else the first chain
    EXPECT_EQ(FindChain(*noBlank, -1, ' '), nullptr);       // the fallback is for '-' only

    auto dash = Load(Pdb({{0, 'B'}, {0, '-'}}));
    EXPECT_EQ(FindChain(*dash, -1, ' ')->ChainID, '-');

    auto lower = Load(Pdb({{0, 'a'}}));
    EXPECT_EQ(FindChain(*lower, -1, 'a')->ChainID, 'a');  // as written first
    EXPECT_EQ(FindChain(*lower, -1, 'A'), nullptr);

    auto both = Load(Pdb({{0, 'C'}, {0, 'c'}, {0, 'H'}}));
    EXPECT_EQ(FindChain(*both, -1, 'c')->ChainID, 'c');
    EXPECT_EQ(FindChain(*both, -1, 'C')->ChainID, 'C');
    EXPECT_EQ(FindChain(*both, -1, 'h')->ChainID, 'H');  // raised when no chain has it as written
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
    AddColumnRuler(a);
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

TEST(AddColumnRuler, OneNumberedItemPerColumnOfTheWidestRow)
{
    TAlignment a;
    a.AddRow(TextRow("ab-cd", "r1"));
    a.AddRow(TextRow("abcdefg", "r2"));
    AddColumnRuler(a);
    ASSERT_EQ(a.Count(), 3);
    const TSequence& ruler = a.Rows(2);
    EXPECT_EQ(ruler.Text(), ".......");
    EXPECT_EQ(ruler.NonGapCount(), 7);
    EXPECT_EQ(ruler.Name, "");
    EXPECT_EQ(ruler.Description, "");
    for (std::int32_t c = 0; c < 7; ++c) {
        EXPECT_EQ(ruler.Items(c)->Number, c);
        EXPECT_EQ(ruler.Items(c)->InsertionCode, ' ');
        EXPECT_EQ(ruler.Items(c)->Residue, nullptr);
    }
    EXPECT_EQ(a.Width(), 7);

    TAlignment empty;
    AddColumnRuler(empty);
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.Rows(0).Count(), 0);
}

}  // namespace
