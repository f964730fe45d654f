#include <algorithm>

#include "alignment/uSequenceImpl.h"
#include "platform/Ascii.h"
#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

void TSequence::AddResidues(const TChain& chain, std::int32_t left, std::int32_t right)
{
    if (left == OpenBound) left = 0;
    if (right == OpenBound) right = chain.Count() - 1;
    if (left > right) throw Exception("Right < Left");
    // A residue index outside the chain fails in the chain's own access; the items appended
    // before it stay.
    // Room for the residues the chain has in the range, in one block.
    std::int64_t last = std::min<std::int64_t>(right, static_cast<std::int64_t>(chain.Count()) - 1);
    if (last >= left && left >= 0) FImpl->Pool.Reserve(static_cast<std::uint32_t>(last - left + 1));
    for (std::int64_t k = left; k <= right; ++k) {
        TResidue* residue = chain.Residues(static_cast<std::int32_t>(k));
        TSequenceItem item;
        item.Letter = ToLowerAscii(residue->OneLetterCode());
        item.Number = residue->ResidueNumber;
        item.InsertionCode = residue->InsertionCode;
        item.Residue = residue;
        Insert(Count(), &item);
    }
}
