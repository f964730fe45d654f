#pragma once

// Where an atom record is filed: into its chain's residues, or into its model's hetero-atom
// list. Every structure reader asks here, so PDB and mmCIF files give the same tree.

#include <string_view>

// True when an atom of this record kind (HETATM: Hetero) and residue name goes into its chain;
// false for the model's hetero-atom list.
bool FiledIntoChain(bool hetero, std::string_view residueName);
