#include "driver/uPartAlignment.h"

#include <memory>

#include "alignment/uSequences.h"
#include "driver/uChainLookup.h"
#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

namespace {

std::unique_ptr<TPdbProteinText> StructureRowOf(const TChain& Chain)
{
    auto row = std::make_unique<TPdbProteinText>();
    row->AddResidues(Chain, OpenBound, OpenBound);
    return row;
}

// Reads the layout position by position over the structure row. A ruler position holding
// an item starts the next loaded column; a ruler shorter than the structure row raises at
// the first position past its end, as reading its item there does.
TPartAlignment ReadLayout(const TSequence& Named, const TSequence& Ruler, const TSequence& Structure)
{
    TPartAlignment part;
    const std::int32_t n = Structure.Count();
    part.RowText.reserve(static_cast<std::size_t>(n));
    part.StructureText.reserve(static_cast<std::size_t>(n));
    part.ColumnOfPosition.reserve(static_cast<std::size_t>(n));
    part.ResidueOfPosition.reserve(static_cast<std::size_t>(n));
    std::int32_t column = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const bool loaded = Ruler.Items(i) != nullptr;
        if (loaded) ++column;
        part.ColumnOfPosition.push_back(loaded ? column : 0);
        part.RowText.push_back(Named.Letters(i));
        part.StructureText.push_back(Structure.Letters(i));
        const TSequenceItem* item = Structure.Items(i);
        part.ResidueOfPosition.push_back(item ? item->Residue : nullptr);
    }
    return part;
}

}  // namespace

TPartAlignment AlignPart(TAlignment& Alignment, std::int32_t NamedRow, const TChain& Chain)
{
    const TSequence& named = Alignment.Rows(NamedRow);
    TAlignment work;
    work.Scoring = Alignment.Scoring;
    // Rows read from a file hold letters only, so their text gives the same row again.
    auto row = std::make_unique<TProteinText>();
    const std::string letters = named.Text();
    row->AddLetters(letters.data(), letters.size(), 1);
    work.AddRow(std::move(row));
    // The ruler as text: one '.' per column, which lays out like the ruler's items.
    auto ruler = std::make_unique<TSequence>();
    const std::string dots(static_cast<std::size_t>(Alignment.Width()), '.');
    ruler->AddLetters(dots.data(), dots.size(), 1);
    work.AddRow(std::move(ruler));

    std::unique_ptr<TPdbProteinText> structure = StructureRowOf(Chain);
    const TPdbProteinText* structureRow = structure.get();
    work.AddStructureSequence(structure, 0);
    return ReadLayout(work.Rows(0), work.Rows(1), *structureRow);
}

TPartAlignment AlignPartInWholeAlignment(TAlignment& Alignment, std::int32_t NamedRow, const TChain& Chain)
{
    // A bad index or an empty chain raises before anything is added.
    Alignment.Rows(NamedRow);
    std::unique_ptr<TPdbProteinText> structure = StructureRowOf(Chain);
    const TPdbProteinText* structureRow = structure.get();
    AddColumnRuler(Alignment);
    const std::int32_t rulerRow = Alignment.Count() - 1;
    try {
        Alignment.AddStructureSequence(structure, NamedRow);
    } catch (...) {
        Alignment.DeleteRow(rulerRow);
        throw;
    }
    // The structure row and the ruler go again whatever happens, with the columns opened
    // for the structure row; the ruler keeps every loaded column until then.
    auto removeRows = [&] {
        Alignment.DeleteRow(Alignment.Count() - 1);
        Alignment.RemoveGapColumns();
        Alignment.DeleteRow(rulerRow);
    };
    TPartAlignment part;
    try {
        part = ReadLayout(Alignment.Rows(NamedRow), Alignment.Rows(rulerRow), *structureRow);
    } catch (...) {
        removeRows();
        throw;
    }
    removeRows();
    return part;
}
