#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TAlignment;
class TChain;
class TResidue;

// One part aligned into the loaded alignment, position by position over the part's working
// layout (the loaded columns plus the columns only the structure opened).
struct TPartAlignment {
    std::string RowText;        // the named row's letters as stored ('-' at gaps)
    std::string StructureText;  // the chain's letters ('-' at gaps)
    // 1-based column of the loaded alignment; 0 where only the structure opened a column.
    std::vector<std::int32_t> ColumnOfPosition;
    // The residue at a structure position; nullptr at gaps.
    std::vector<const TResidue*> ResidueOfPosition;
};

// Aligns the residues of chain into alignment against row namedRow. Alignment holds the loaded
// rows after gap-column removal, followed by the column ruler; it is as before on return,
// also when this raises.
//
// Only the named row and the ruler take part in the result: each other row's gaps are merged
// from its own gaps and the named row's alone, and the part's row is removed right after. So
// the work is done in a small alignment of a copy of the named row and a ruler as long as the
// loaded one, and alignment is only read. Gives what AlignPartInWholeAlignment gives, or raises
// what it raises.
TPartAlignment AlignPart(TAlignment& alignment, std::int32_t namedRow, const TChain& chain);

// The plain definition: the chain's row is added to the whole alignment, the layout is read
// from the named row and the ruler, and the row and the columns opened for it are removed again.
TPartAlignment AlignPartInWholeAlignment(TAlignment& alignment, std::int32_t namedRow, const TChain& chain);
