#pragma once

// Modified amino acids (MSE, M3L, SEP, ...): residues that files write as HETATM records although
// they stand in the chain. The one place that decides which names are such residues, for every
// structure reader.

#include <string_view>

// The one-letter code of a modified amino acid, upper case (MSE -> 'M', M3L -> 'K', SEP -> 'S');
// 0 for a name of the residue table (ALA, ..., which keep their own letters) and for every name
// that is not an amino acid with a letter (water, ligands, ions). The name is compared in upper
// case.
char ModifiedAminoAcidLetter(std::string_view name);

// Whether the name (compared exactly) is a standard amino acid or nucleotide of the tabulated
// residues: how an mmCIF file without record kinds or entities tells ATOM from HETATM atoms.
bool IsStandardResidueName(std::string_view name);
