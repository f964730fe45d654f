/*
 * Checks the container tree behind a parsed structure: bounds errors, capacity growth, ownership
 * of children and the lines it writes. The trees are built in memory, either by setting
 * CurrentModel and chaining the FindOrAdd calls or by handing owned children to Add.
 * CapacitiesAfterAdds drives the growth test, and a counting atom class with two global counters
 * serves the destruction test. The last test also saves to a temporary folder and compares the
 * file's bytes with what WriteLines gave.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MessageOf.h"
#include "RunTool.h"
#include "structure/uPDBBasics.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

TEST(ContainerTest, OutOfBoundsNamesTheContainersOwnClass)
{
    TProtein protein("");
    // FindOrAddModel takes no number of its own; it uses CurrentModel, so this has to be set
    // first.
    protein.CurrentModel = 1;
    TModel* model = protein.FindOrAddModel();
    TChain* chain = model->FindOrAddChain('A');
    for (int n = 1; n <= 3; ++n) chain->FindOrAddResidue("ALA", n, ' ');
    TResidue* residue = chain->Residues(0);

    EXPECT_EQ(MessageOf<EPdbException>([&] { protein.Models(-1); }), "Index -1 is out of bounds in TProtein");
    EXPECT_EQ(MessageOf<EPdbException>([&] { protein.Items(1); }), "Index 1 is out of bounds in TProtein");
    EXPECT_EQ(MessageOf<EPdbException>([&] { model->Chains(1); }), "Index 1 is out of bounds in TModel");
    EXPECT_EQ(MessageOf<EPdbException>([&] { chain->Residues(3); }), "Index 3 is out of bounds in TChain");
    EXPECT_EQ(MessageOf<EPdbException>([&] { residue->Atoms(0); }), "Index 0 is out of bounds in TResidue");
    // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int
    // before the minus is applied.
    EXPECT_EQ(MessageOf<EPdbException>([&] { model->HetAtoms->Atoms(-2147483647 - 1); }),
              "Index -2147483648 is out of bounds in TAtomList");
    EXPECT_EQ(protein.Models(0), model);
    EXPECT_EQ(chain->Residues(2)->ResidueNumber, 3);
}

TEST(ContainerTest, FreshContainerIsEmpty)
{
    TContainer container;
    EXPECT_EQ(container.Count(), 0);
    EXPECT_EQ(container.Capacity(), 0);
    EXPECT_EQ(MessageOf<EPdbException>([&] { container.Items(0); }),
              "Index 0 is out of bounds in TContainer");
    TTextLines lines;
    container.WriteLines(lines);
    TChain().WriteLines(lines);
    EXPECT_TRUE(lines.empty());
}

TEST(ContainerTest, GrowthCapacityReturnsFirstGreaterThresholdElseCountPlusStep)
{
    struct Case {
        std::int32_t Count, Expected;
    };
    // A count equal to a threshold moves on to the next one, so 5 gives 10. From the last
    // threshold on, the step is added: 60 + 60 = 120 and 61 + 60 = 121.
    for (Case c :
         std::vector<Case>{{1, 5}, {5, 10}, {6, 10}, {11, 20}, {21, 60}, {60, 120}, {61, 121}, {122, 182}})
        EXPECT_EQ(TContainer::GrowthCapacity(c.Count, {1, 5, 10, 20, 60}, 60), c.Expected) << c.Count;
    EXPECT_EQ(TContainer::GrowthCapacity(0, {}, 7), 7);
    EXPECT_EQ(TContainer::GrowthCapacity(2147483647, {1}, 60), 2147483647);  // clamped, no wrap
}

// Adds N children through the node's own add operation; records the capacity after each add.
template <class Node, class Child>
std::vector<std::int32_t> CapacitiesAfterAdds(Node& node, int n)
{
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < n; ++i) {
        node.Add(std::make_unique<Child>());
        capacities.push_back(node.Capacity());
    }
    return capacities;
}

TEST(ContainerTest, EachNodeClassGrowsByItsOwnRuleAndOnlyWhenFull)
{
    TProtein protein("");
    auto models = CapacitiesAfterAdds<TProtein, TModel>(protein, 122);
    // Capacity changes when an add finds the container full, and the figures fit a count that
    // includes the new child: the 61st model gives 61 + 60 = 121, not 120.
    EXPECT_EQ(models[0], 5);
    EXPECT_EQ(models[4], 5);
    EXPECT_EQ(models[5], 10);  // the sixth model
    EXPECT_EQ(models[10], 20);
    EXPECT_EQ(models[20], 60);
    EXPECT_EQ(models[59], 60);
    EXPECT_EQ(models[60], 121);
    EXPECT_EQ(models[121], 182);

    TModel model;
    auto chains = CapacitiesAfterAdds<TModel, TChain>(model, 18);
    EXPECT_EQ((std::vector<std::int32_t>(chains.begin(), chains.begin() + 5)),
              (std::vector<std::int32_t>{2, 2, 4, 4, 8}));
    EXPECT_EQ(chains[8], 16);
    // Here the 17th chain exceeds 16, which gives 17 + 16 = 33.
    EXPECT_EQ(chains[16], 33);

    TChain chain;
    auto residues = CapacitiesAfterAdds<TChain, TResidue>(chain, 130);
    EXPECT_EQ(residues[0], 64);
    EXPECT_EQ(residues[64], 128);
    EXPECT_EQ(residues[128], 257);

    TAtomList hetAtoms;
    auto het = CapacitiesAfterAdds<TAtomList, TAtom>(hetAtoms, 258);
    EXPECT_EQ(het[0], 16);
    EXPECT_EQ(het[16], 256);
    EXPECT_EQ(het[256], 513);

    TResidue residue;
    // The residue is passed as a TAtomList, yet it starts at 17 and not at the 16 of a plain list,
    // so the rule has to follow the object's real class.
    auto atoms = CapacitiesAfterAdds<TAtomList, TAtom>(residue, 19);
    EXPECT_EQ(atoms[0], 17);
    EXPECT_EQ(atoms[16], 17);
    EXPECT_EQ(atoms[17], 34);
    // Children stay in the order they were added.
    for (std::int32_t i = 0; i < residue.Count(); ++i) EXPECT_EQ(residue.Items(i), residue.Atoms(i));
}

TEST(ContainerTest, NodesWithoutChildRuleRejectAddAndStayUnchanged)
{
    TAtom atom;
    TContainer& asContainer = atom;
    EXPECT_THROW(asContainer.Add(std::make_unique<TAtom>()), EPdbException);
    EXPECT_EQ(atom.Count(), 0);
    EXPECT_EQ(atom.Capacity(), 0);
    TContainer plain;
    EXPECT_THROW(plain.Add(std::make_unique<TContainer>()), EPdbException);
    EXPECT_EQ(plain.Count(), 0);
}

namespace {

// A leaked atom would leave LiveAtoms above 0 and a second destruction would take it below;
// FreedAtoms gives the total.
int LiveAtoms = 0;
int FreedAtoms = 0;

class TCountedAtom : public TAtom {
public:
    TCountedAtom() { ++LiveAtoms; }
    ~TCountedAtom() override
    {
        --LiveAtoms;
        ++FreedAtoms;
    }
};

}  // namespace

TEST(ContainerTest, DestroyingAProteinFreesEveryAtomOnce)
{
    // The counters are globals and keep their values when the tests are repeated in one process,
    // so they are reset here.
    LiveAtoms = FreedAtoms = 0;
    {
        // The inner block ends the protein's life before the counters are read again.
        TProtein protein("");
        for (int m = 1; m <= 3; ++m) {
            protein.CurrentModel = m;
            TModel* model = protein.FindOrAddModel();
            for (char id : {'A', 'B'})
                for (int r = 1; r <= 40; ++r) {
                    TResidue* residue = model->FindOrAddChain(id)->FindOrAddResidue("GLY", r, ' ');
                    for (int a = 0; a < 5; ++a) residue->Add(std::make_unique<TCountedAtom>());
                }
            for (int h = 0; h < 20; ++h) model->HetAtoms->Add(std::make_unique<TCountedAtom>());
        }
        // Per model, 2 chains of 40 residues with 5 atoms make 400, plus 20 hetero atoms; three
        // models give 1260.
        EXPECT_EQ(LiveAtoms, 3 * (2 * 40 * 5 + 20));
    }
    EXPECT_EQ(LiveAtoms, 0);
    EXPECT_EQ(FreedAtoms, 3 * (2 * 40 * 5 + 20));
}

TEST(ContainerTest, SaveToFileWritesHeadChildrenTailWithCrLf)
{
    TProtein protein("");
    protein.CurrentModel = 1;
    TModel* model = protein.FindOrAddModel();
    model->FindOrAddChain('A')->FindOrAddResidue("ALA", 1, ' ')->Add(std::make_unique<TAtom>());
    model->HetAtoms->Add(std::make_unique<TAtom>());
    protein.CurrentModel = 12345;
    protein.FindOrAddModel();

    const std::string atomLine = "STOREATOMINFO symbol must be difined to save PDB info to file";
    EXPECT_EQ(atomLine.size(), 61u);
    std::string model1 = std::string(80, ' ');
    model1.replace(0, 5, "MODEL");
    // Index 13 is column 14, the right end of the number field in columns 11-14.
    model1[13] = '1';
    std::string model2 = std::string(80, ' ');
    model2.replace(0, 5, "MODEL");
    model2.replace(10, 4, "2345");  // only the last four characters fit

    TTextLines lines;
    protein.WriteLines(lines);
    // The two atom lines come from the chain's atom and the hetero atom. Chain and residue add no
    // line of their own, and a model without atoms still writes its MODEL and ENDMDL.
    EXPECT_EQ(lines, (TTextLines{model1, atomLine, atomLine, "ENDMDL", model2, "ENDMDL"}));

    const std::string dir = MakeTempDir("pdb-basics");
    const auto path = std::filesystem::path(dir) / "save.txt";
    protein.SaveToFile(path.string());
    // Binary mode keeps the CR LF pairs visible on platforms where text mode would translate them.
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    for (const auto& line : lines) expected += line + "\r\n";
    EXPECT_EQ(written, expected);
    std::filesystem::remove_all(dir);

    EXPECT_THROW(protein.SaveToFile("/nonexistent-dir/x.txt"), EInOutError);
}
