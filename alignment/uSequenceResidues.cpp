#include <algorithm>

#include "alignment/uSequenceImpl.h"
#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

void TSequence::AddResidues(const TChain& Chain, std::int32_t Left, std::int32_t Right)
{
    if (Left == OpenBound) Left = 0;
    if (Right == OpenBound) Right = Chain.Count() - 1;
    if (Left > Right) throw Exception("Right < Left");
    // A residue index outside the chain fails in the chain's own access; the items appended
    // before it stay.
    // Room for the residues the chain has in the range, in one block.
    std::int64_t last = std::min<std::int64_t>(Right, static_cast<std::int64_t>(Chain.Count()) - 1);
    if (last >= Left && Left >= 0) FImpl->Pool.Reserve(static_cast<std::uint32_t>(last - Left + 1));
    for (std::int64_t k = Left; k <= Right; ++k) {
        TResidue* residue = Chain.Residues(static_cast<std::int32_t>(k));
        char code = residue->OneLetterCode();
        TSequenceItem item;
        item.Letter = (code >= 'A' && code <= 'Z') ? static_cast<char>(code - 'A' + 'a') : code;
        item.Number = residue->ResidueNumber;
        item.InsertionCode = residue->InsertionCode;
        item.Residue = residue;
        Insert(Count(), &item);
    }
}
