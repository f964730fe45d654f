#include "structure/uAtomFiling.h"

#include "structure/uModifiedResidues.h"

bool FiledIntoChain(bool Hetero, std::string_view ResidueName)
{
    // A modified amino acid (MSE, M3L, SEP, ...) is written as HETATM but belongs to its chain.
    return !Hetero || ModifiedAminoAcidLetter(ResidueName) != 0;
}
