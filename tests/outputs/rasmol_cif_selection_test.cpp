#include <gtest/gtest.h>

#include <string>

#include "outputs/uRasmolCifSelection.h"
#include "structure/uPDBStructure.h"

namespace {

// Label chains that differ from the author chains, shared numbers, and serial numbers that do
// not run in residue order.
const char* const LabelledCif = R"(data_x
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.label_atom_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.auth_seq_id
_atom_site.pdbx_PDB_ins_code
_atom_site.auth_asym_id
_atom_site.pdbx_PDB_model_num
ATOM 1 CA GLY A 0 0 0 10 ? U 1
ATOM 2 CA SER A 0 0 0 11 ? U 1
ATOM 3 CA THR A 0 0 0 11 A U 1
ATOM 4 CA LYS B 0 0 0 12 ? U 1
ATOM 5 CA ALA CC 0 0 0 13 ? V 1
ATOM 9 CA VAL D 0 0 0 15 ? W 1
ATOM 11 CB VAL D 0 0 0 15 ? W 1
ATOM 10 CA ILE D 0 0 0 15 A W 1
ATOM 12 CA MET E 0 0 0 16 ? W 1
ATOM 13 CA LEU EE 0 0 0 16 ? X 1
)";

std::string SelectionOf(TRasmolCifSelection& selection, const TProtein& protein, const char* chain, int index)
{
    const TResidue& residue = *protein.Models(0)->ChainByName(chain)->Residues(index);
    return selection.Selection(residue, residue.OneLetterCode());
}

}  // namespace

TEST(RasmolCifSelection, NamesWhereRasMolsGroupHoldsTheResidueAloneElseAtomNumbers)
{
    TProtein protein("x.cif");
    protein.LoadFromText(LabelledCif);
    TRasmolCifSelection selection(protein);
    EXPECT_EQ(SelectionOf(selection, protein, "U", 0), "GLY10:A");  // the label chain, not U
    // 11 and 11A are one group to RasMol, named SER.
    EXPECT_EQ(SelectionOf(selection, protein, "U", 1), "atomno=2");
    EXPECT_EQ(SelectionOf(selection, protein, "U", 2), "atomno=3");
    EXPECT_EQ(SelectionOf(selection, protein, "U", 3), "LYS12:B");  // one author chain, two label chains
    EXPECT_EQ(SelectionOf(selection, protein, "V", 0), "ALA13:C");  // RasMol's chain: the first character
    // No range of serial numbers holds VAL15 alone (ILE15A's 10 lies between 9 and 11): the name
    // is the nearest RasMol has.
    EXPECT_EQ(SelectionOf(selection, protein, "W", 0), "VAL15:D");
    EXPECT_EQ(SelectionOf(selection, protein, "W", 1), "atomno=10");
    // Label chains E and EE are both chain E to RasMol.
    EXPECT_EQ(SelectionOf(selection, protein, "W", 2), "atomno=12");
    EXPECT_EQ(SelectionOf(selection, protein, "X", 0), "atomno=13");
}

TEST(RasmolCifSelection, SeveralModelsAreSelectedByAtomNumbers)
{
    // RasMol numbers every model of an mmCIF file 0: a name would select the residue in each.
    std::string text = LabelledCif;
    text += "ATOM 21 CA GLY A 0 0 0 10 ? U 2\nATOM 22 CA SER A 0 0 0 11 ? U 2\n";
    TProtein protein("x.cif");
    protein.LoadFromText(text);
    ASSERT_EQ(protein.Count(), 2);
    TRasmolCifSelection selection(protein);
    EXPECT_EQ(SelectionOf(selection, protein, "U", 0), "atomno=1");
    const TResidue& second = *protein.Models(1)->ChainByName("U")->Residues(0);
    EXPECT_EQ(selection.Selection(second, 'g'), "atomno=21");
}
