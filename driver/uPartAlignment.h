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

// Aligns the residues of Chain into Alignment against row NamedRow. Alignment holds the loaded
// rows after gap-column removal, followed by the column ruler; it is as before on return,
// also when this raises.
TPartAlignment AlignPart(TAlignment& Alignment, std::int32_t NamedRow, const TChain& Chain);
