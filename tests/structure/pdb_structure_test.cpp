#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

TEST(StructureTest, ValuesAtCreation)
{
    TProtein protein("x.pdb");
    EXPECT_EQ(protein.FileName, "x.pdb");
    EXPECT_EQ(protein.CurrentModel, 0);
    EXPECT_TRUE(protein.RaiseOnError);
    EXPECT_TRUE(protein.Lines.empty());

    TModel model;
    EXPECT_EQ(model.Protein, nullptr);
    EXPECT_EQ(model.ModelNumber, -2147483647);
    ASSERT_NE(model.HetAtoms, nullptr);
    EXPECT_EQ(model.HetAtoms->Model, &model);
    EXPECT_EQ(model.HetAtoms->Count(), 0);

    TChain chain;
    EXPECT_EQ(chain.Model, nullptr);
    EXPECT_EQ(chain.ChainID, ' ');

    TResidue residue;
    EXPECT_EQ(residue.NameIndex, -1);
    EXPECT_EQ(residue.ResidueName, "---");
    EXPECT_EQ(residue.Chain, nullptr);
    EXPECT_EQ(residue.Model, nullptr);
    EXPECT_EQ(residue.IndexInChain, -1);
    EXPECT_EQ(residue.ResidueNumber, 0);
    EXPECT_EQ(residue.InsertionCode, ' ');
    EXPECT_EQ(residue.OneLetterCode(), '-');

    TAtom atom;
    EXPECT_EQ(atom.Owner, nullptr);
    EXPECT_EQ(atom.Serial, -1);
    EXPECT_EQ(atom.AltLoc, ' ');
    EXPECT_EQ(atom.Element, "--");
    EXPECT_EQ(atom.AtomName, "----");
    EXPECT_EQ(atom.Charge, -128);
    EXPECT_EQ(atom.X, -2147483647);
    EXPECT_EQ(atom.Y, -2147483647);
    EXPECT_EQ(atom.Z, -2147483647);
    EXPECT_EQ(atom.Occupancy, -1.0f);
    EXPECT_EQ(atom.TempFactor, -100.0f);
    EXPECT_EQ(atom.LineIndex, 0);
    EXPECT_EQ(atom.Protein, nullptr);
}

TEST(StructureTest, ModelLookupByNumberNotIndex)
{
    TProtein protein("");
    for (int number : {2, 7, 2}) {
        protein.CurrentModel = number;
        protein.FindOrAddModel();
    }
    ASSERT_EQ(protein.Count(), 2);
    EXPECT_EQ(protein.Models(0)->Protein, &protein);
    EXPECT_EQ(protein.IndexOfModel(2), 0);
    EXPECT_EQ(protein.IndexOfModel(7), 1);
    EXPECT_EQ(protein.IndexOfModel(1), -1);
    EXPECT_EQ(protein.ModelByNumber(7), protein.Models(1));
    EXPECT_EQ(protein.ModelByNumber(0), nullptr);
}

TEST(StructureTest, ChainLookupTakesTheIdAsWrittenFirstAndTreatsBlankAndDashAlike)
{
    TModel model;
    TChain* lowerA = model.FindOrAddChain('a');
    TChain* dash = model.FindOrAddChain('-');
    TChain* blank = model.FindOrAddChain(' ');
    TChain* upperA = model.FindOrAddChain('A');
    TChain* upperH = model.FindOrAddChain('H');
    EXPECT_EQ(model.Count(), 5);  // the reader's lookup is exact
    EXPECT_EQ(model.FindOrAddChain('-'), dash);
    EXPECT_EQ(model.FindOrAddChain(' '), blank);
    EXPECT_EQ(dash->Model, &model);

    // Both 'a' and 'A' exist: each is found as written, whatever the order in the file.
    EXPECT_EQ(model.IndexOfChain('a'), 0);
    EXPECT_EQ(model.ChainByLetter('a'), lowerA);
    EXPECT_EQ(model.IndexOfChain('A'), 3);
    EXPECT_EQ(model.ChainByLetter('A'), upperA);
    // Only 'H': 'h' is raised to it.
    EXPECT_EQ(model.ChainByLetter('h'), upperH);
    EXPECT_EQ(model.IndexOfChain(' '), 1);
    EXPECT_EQ(model.IndexOfChain('-'), 1);
    EXPECT_EQ(model.IndexOfChain('B'), -1);
    EXPECT_EQ(model.ChainByLetter('B'), nullptr);

    TModel onlyLower;
    onlyLower.FindOrAddChain('a');
    EXPECT_EQ(onlyLower.IndexOfChain('a'), 0);
    EXPECT_EQ(onlyLower.IndexOfChain('A'), -1);  // never lowered
    EXPECT_EQ(onlyLower.IndexOfChain(' '), -1);
}

TEST(StructureTest, ResiduesAreKeyedByNumberInsertionCodeAndName)
{
    TChain chain;
    TResidue* r52 = chain.FindOrAddResidue("ALA", 52, ' ');
    TResidue* r52a = chain.FindOrAddResidue("ALA", 52, 'A');
    EXPECT_EQ(chain.FindOrAddResidue("ALA", 52, ' '), r52);
    TResidue* r52gly = chain.FindOrAddResidue("GLY", 52, ' ');
    EXPECT_EQ(chain.FindOrAddResidue("ala", 52, ' ')->IndexInChain, 3);  // names compare exactly
    EXPECT_EQ(chain.Count(), 4);
    EXPECT_NE(r52a, r52);
    EXPECT_NE(r52gly, r52);
    EXPECT_EQ(r52a->IndexInChain, 1);
    EXPECT_EQ(r52a->InsertionCode, 'A');
    EXPECT_EQ(r52gly->Chain, &chain);
    EXPECT_EQ(r52gly->NameIndex, 7);
    EXPECT_EQ(r52gly->OneLetterCode(), 'G');
    EXPECT_EQ(chain.Residues(3)->NameIndex, 0);  // the table lookup itself ignores case

    TResidue* dna = chain.FindOrAddResidue("DA", 1, ' ');
    EXPECT_EQ(dna->NameIndex, 30);
    EXPECT_EQ(dna->OneLetterCode(), 'a');
    EXPECT_EQ(chain.FindOrAddResidue("DI", 2, ' ')->OneLetterCode(), 'i');
}

TEST(StructureTest, LongChainsFindTheSameResiduesAsTheScan)
{
    // Past a few dozen residues the lookup goes through an index; revisits must still join
    // the first residue with the same key, and new keys must still be appended in order.
    TChain chain;
    std::vector<TResidue*> first;
    for (int n = 1; n <= 300; ++n) first.push_back(chain.FindOrAddResidue("SER", n, ' '));
    for (int n = 300; n >= 1; n -= 7) EXPECT_EQ(chain.FindOrAddResidue("SER", n, ' '), first[n - 1]) << n;
    TResidue* inserted = chain.FindOrAddResidue("SER", 150, 'B');
    TResidue* renamed = chain.FindOrAddResidue("THR", 150, ' ');
    EXPECT_EQ(chain.Count(), 302);
    EXPECT_EQ(inserted->IndexInChain, 300);
    EXPECT_EQ(renamed->IndexInChain, 301);
    EXPECT_EQ(chain.FindOrAddResidue("SER", 150, 'B'), inserted);
    EXPECT_EQ(chain.FindOrAddResidue("THR", 150, ' '), renamed);
    EXPECT_EQ(chain.FindOrAddResidue("SER", 150, ' '), first[149]);
    // A residue added around the lookup is found as well.
    auto extra = std::make_unique<TResidue>();
    extra->ResidueName = "GLU";
    extra->ResidueNumber = 999;
    TResidue* added = chain.Add(std::move(extra));
    chain.FindOrAddResidue("SER", 1, ' ');
    EXPECT_EQ(chain.FindOrAddResidue("GLU", 999, ' '), added);
    for (std::int32_t i = 0; i < 302; ++i) EXPECT_EQ(chain.Residues(i)->IndexInChain, i);
}

TEST(StructureTest, ManyChainsAndModelsAreFoundAsByTheScan)
{
    // Past a few dozen chains or models the lookups go through indexes: the order of first
    // appearance and every lookup must stay as the scans give them, for one-character
    // identifiers, longer names and chains added around the lookup alike.
    TModel model;
    std::vector<TChain*> named;
    for (int i = 0; i < 500; ++i) named.push_back(model.FindOrAddChainNamed("C" + std::to_string(i)));
    TChain* a = model.FindOrAddChainNamed("A");
    // The longer names have the identifier '\0': the last of them is found by it, as by the scan.
    EXPECT_EQ(model.FindOrAddChain('\0'), named[499]);
    for (int i = 499; i >= 0; i -= 13)
        EXPECT_EQ(model.FindOrAddChainNamed("C" + std::to_string(i)), named[i]) << i;
    EXPECT_EQ(model.FindOrAddChain('A'), a);
    EXPECT_EQ(model.Count(), 501);
    auto extra = std::make_unique<TChain>();
    extra->ChainID = 'Q';
    extra->ChainName = "Q";
    TChain* added = model.Add(std::move(extra));
    EXPECT_EQ(model.FindOrAddChain('Q'), added);
    EXPECT_EQ(model.FindOrAddChainNamed("C7"), named[7]);
    TChain* late = model.FindOrAddChainNamed("late");
    EXPECT_EQ(model.Count(), 503);
    EXPECT_EQ(model.Chains(502), late);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(model.Chains(i), named[i]);
    EXPECT_EQ(model.ChainByName("C250"), named[250]);

    TProtein protein("");
    std::vector<TModel*> models;
    for (int number = 1000; number > 0; number -= 3) {
        protein.CurrentModel = number;
        models.push_back(protein.FindOrAddModel());
    }
    for (std::size_t i = 0; i < models.size(); i += 11) {
        protein.CurrentModel = models[i]->ModelNumber;
        EXPECT_EQ(protein.FindOrAddModel(), models[i]);
        EXPECT_EQ(protein.IndexOfModel(models[i]->ModelNumber), static_cast<std::int32_t>(i));
    }
    // A model added around the lookup, and a second model of a number: the first one is found.
    auto twin = std::make_unique<TModel>();
    twin->ModelNumber = 1000;
    protein.Add(std::move(twin));
    auto other = std::make_unique<TModel>();
    other->ModelNumber = 5000;
    TModel* added5000 = protein.Add(std::move(other));
    EXPECT_EQ(protein.IndexOfModel(1000), 0);
    EXPECT_EQ(protein.ModelByNumber(5000), added5000);
    protein.CurrentModel = 2;
    TModel* two = protein.FindOrAddModel();
    EXPECT_EQ(protein.Models(protein.Count() - 1), two);
    EXPECT_EQ(protein.IndexOfModel(5000), protein.Count() - 2);
    EXPECT_EQ(protein.IndexOfModel(3), -1);
}

TEST(StructureTest, ModelLineIsEightyColumns)
{
    TModel model;
    model.ModelNumber = 1;
    TTextLines lines;
    model.WriteHead(lines);
    model.ModelNumber = -2147483647;
    model.WriteHead(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "MODEL        1" + std::string(66, ' '));
    EXPECT_EQ(lines[1], "MODEL     3647" + std::string(66, ' '));
}
