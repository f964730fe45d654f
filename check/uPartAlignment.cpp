#include "check/uPartAlignment.h"

#include <memory>

#include "alignment/uSequences.h"

namespace {

// Removes the structure row of a part and the columns that were opened for it.
void RemovePartRow(TAlignment& alignment)
{
    alignment.DeleteRow(alignment.Count() - 1);
    alignment.RemoveGapColumns();
}

// Reads the layout over the structure row's positions. A ruler item names its loaded column
// (numbered from 0); reading past the ruler's end raises as reading its item there does.
TPartAlignment ReadLayout(const TSequence& named, const TSequence& ruler, const TSequence& structure)
{
    TPartAlignment result;
    const std::int32_t n = structure.Count();
    result.RowText.reserve(n);
    result.StructureText.reserve(n);
    result.ColumnOfPosition.reserve(n);
    result.ResidueOfPosition.reserve(n);
    for (std::int32_t i = 0; i < n; ++i) {
        const TSequenceItem* column = ruler.Items(i);
        result.ColumnOfPosition.push_back(column ? column->Number + 1 : 0);
        result.RowText.push_back(named.Letters(i));
        result.StructureText.push_back(structure.Letters(i));
        const TSequenceItem* item = structure.Items(i);
        result.ResidueOfPosition.push_back(item ? item->Residue : nullptr);
    }
    return result;
}

// A row with the letters of row (gaps as gaps), read as the file reader fills rows: each
// position's letter is all that the layout and the result read of it.
std::unique_ptr<TSequence> LetterCopy(const TSequence& row, std::int32_t start)
{
    auto copy = std::make_unique<TProteinText>();
    const std::string letters = row.Text();
    copy->AddLetters(letters.data(), letters.size(), start);
    return copy;
}

}  // namespace

TPartAlignment AlignPart(TAlignment& alignment, std::int32_t namedRow, const TChain& chain)
{
    // Failures come in the order of the merge: the chain's letters, then the row index.
    auto structureText = std::make_unique<TPdbProteinText>();
    structureText->AddResidues(chain, OpenBound, OpenBound);
    const TPdbProteinText* row = structureText.get();
    const TSequence& named = alignment.Rows(namedRow);
    const TSequence& ruler = alignment.Rows(alignment.Count() - 1);
    TAlignment work;
    work.Scoring = alignment.Scoring;
    work.AddRow(LetterCopy(named, 1));
    // The ruler's items are '.' numbered from 0 by column.
    work.AddRow(LetterCopy(ruler, 0));
    work.AddStructureSequence(structureText, 0);
    return ReadLayout(work.Rows(0), work.Rows(1), *row);
}

TPartAlignment AlignPartInWholeAlignment(TAlignment& alignment, std::int32_t namedRow, const TChain& chain)
{
    auto structureText = std::make_unique<TPdbProteinText>();
    structureText->AddResidues(chain, OpenBound, OpenBound);
    TPdbProteinText* row = structureText.get();
    alignment.AddStructureSequence(structureText, namedRow);  // the alignment owns the row now

    TPartAlignment result;
    try {
        result = ReadLayout(alignment.Rows(namedRow), alignment.Rows(alignment.Count() - 2), *row);
    } catch (...) {
        // The part's row still goes, so the next part finds the loaded rows and the ruler.
        RemovePartRow(alignment);
        throw;
    }
    RemovePartRow(alignment);
    return result;
}
