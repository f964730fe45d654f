#pragma once

// One structure part aligned into the alignment, as the marking reads it: the named row, the
// chain's letters and the loaded column of every position of the part's working layout.

#include <cstdint>
#include <string>
#include <vector>

class TAlignment;
class TChain;
class TResidue;

struct TPartAlignment {
    // The named row's letters over the part's working layout (as the row stores them).
    std::string RowText;
    // The chain's letters over the same positions, '-' at gaps.
    std::string StructureText;
    // The 1-based loaded column of each position; 0 where only the structure opened a column.
    std::vector<std::int32_t> ColumnOfPosition;
    // The residue at each structure position; nullptr at gaps.
    std::vector<const TResidue*> ResidueOfPosition;
};

// Aligns Chain against row NamedRow of Alignment (the loaded rows after RemoveGapColumns).
// Only the named row and the column ruler take part in the result: every other row's gaps
// are merged independently of them, and the part's row is removed right after. So the work
// is done in a small alignment of a copy of the named row and a ruler as wide as Alignment,
// which is left unchanged. Raises where AlignPartInWholeAlignment raises.
TPartAlignment AlignPart(TAlignment& Alignment, std::int32_t NamedRow, const TChain& Chain);

// The plain definition: the column ruler and the chain's row are added to the whole
// alignment, the layout is read, and both rows and the columns opened for them are removed
// again. Alignment ends as it began, also when this raises.
TPartAlignment AlignPartInWholeAlignment(TAlignment& Alignment, std::int32_t NamedRow, const TChain& Chain);
