#include "driver/uPartAlignment.h"

#include <memory>

#include "alignment/uSequences.h"

namespace {

// Removes the structure row of a part and the columns that were opened for it.
void RemovePartRow(TAlignment& alignment)
{
    alignment.DeleteRow(alignment.Count() - 1);
    alignment.RemoveGapColumns();
}

}  // namespace

TPartAlignment AlignPart(TAlignment& Alignment, std::int32_t NamedRow, const TChain& Chain)
{
    auto structureText = std::make_unique<TPdbProteinText>();
    structureText->AddResidues(Chain, OpenBound, OpenBound);
    TPdbProteinText* row = structureText.get();
    Alignment.AddStructureSequence(structureText, NamedRow);  // the alignment owns the row now

    TPartAlignment result;
    try {
        const TSequence& named = Alignment.Rows(NamedRow);
        const std::int32_t rulerRow = Alignment.Count() - 2;
        const std::int32_t n = row->Count();
        result.RowText.reserve(n);
        result.StructureText.reserve(n);
        result.ColumnOfPosition.reserve(n);
        result.ResidueOfPosition.reserve(n);
        for (std::int32_t i = 0; i < n; ++i) {
            const TSequenceItem* ruler = Alignment.Items(rulerRow, i);
            result.ColumnOfPosition.push_back(ruler ? ruler->Number + 1 : 0);
            result.RowText.push_back(named.Letters(i));
            result.StructureText.push_back(row->Letters(i));
            const TSequenceItem* item = row->Items(i);
            result.ResidueOfPosition.push_back(item ? item->Residue : nullptr);
        }
    } catch (...) {
        // The part's row still goes, so the next part finds the loaded rows and the ruler.
        RemovePartRow(Alignment);
        throw;
    }
    RemovePartRow(Alignment);
    return result;
}
