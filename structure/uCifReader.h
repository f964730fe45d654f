#pragma once

// Reading mmCIF text into the structure tree (gemmi parses the text; its headers stay in
// uCifReader.cpp alone, they are slow to compile).

#include <string_view>

class TProtein;

// Builds the same tree as the PDB reader from the author fields of the first data block's
// _atom_site table, in file order; each residue also keeps its label chain (LabelChainName). Text that is not
// valid CIF raises EPdbException with gemmi's message. Malformed numbers raise too unless
// protein.RaiseOnError is false (then 0).
void ReadCifStructure(std::string_view text, TProtein& protein);
