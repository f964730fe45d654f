#include "structure/uAtomFiling.h"

#include "structure/uModifiedResidues.h"

bool FiledIntoChain(bool hetero, std::string_view residueName)
{
    // A modified amino acid (MSE, M3L, SEP, ...) is written as HETATM but belongs to its chain.
    return !hetero || ModifiedAminoAcidLetter(residueName) != 0;
}
