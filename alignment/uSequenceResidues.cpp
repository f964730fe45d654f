#include "alignment/uSequences.h"

#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

void TSequence::AddResidues(const TChain& Chain, std::int32_t Left, std::int32_t Right)
{
    if (Left == OpenBound) Left = 0;
    if (Right == OpenBound) Right = Chain.Count() - 1;
    if (Left > Right) throw Exception("Right < Left");
    for (std::int32_t k = Left; k <= Right; ++k) {
        TResidue* residue = Chain.Residues(k);  // raises the chain's bounds error outside it
        char code = residue->OneLetterCode();
        TSequenceItem item;
        item.Letter = (code >= 'A' && code <= 'Z') ? static_cast<char>(code - 'A' + 'a') : code;
        item.Number = residue->ResidueNumber;
        item.InsertionCode = residue->InsertionCode;
        item.Residue = residue;
        Insert(Count(), &item);
    }
}
