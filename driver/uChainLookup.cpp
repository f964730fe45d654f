/*
 * Turns what a structure part has configured into the chain and the alignment row it means, and
 * builds the ruler row from which AlignPart reads the loaded column numbers.
 */
#include "driver/uChainLookup.h"

#include <memory>

#include "alignment/uSequences.h"
#include "structure/uPDBStructure.h"

TChain* FindChain(const TProtein& protein, std::int32_t modelNumber, char chainLetter)
{
    std::int32_t index = modelNumber == -1 ? 0 : protein.IndexOfModel(modelNumber);
    TModel* model = protein.Models(index);
    TChain* chain = model->ChainByLetter(chainLetter);
    // Only '-' falls back to the first chain; any other letter without a chain gives nullptr.
    if (!chain && chainLetter == '-') chain = model->Chains(0);
    return chain;
}

char ScriptChainLetter(char configuredLetter, const TChain& found)
{
    return configuredLetter == '-' || configuredLetter == ' ' ? configuredLetter : found.ChainID;
}

std::int32_t IndexOfRowNamed(const TAlignment& alignment, const std::string& label)
{
    // The ruler has no name, so an empty label would find it; no part may be aligned to it.
    for (std::int32_t r = 0; r < alignment.Count(); ++r) {
        const TSequence& row = alignment.Rows(r);
        if (row.Name == label && !dynamic_cast<const TColumnRuler*>(&row)) return r;
    }
    return -1;
}

void AddColumnRuler(TAlignment& alignment)
{
    std::int32_t width = alignment.Width();
    auto ruler = std::make_unique<TColumnRuler>();
    for (std::int32_t c = 0; c < width; ++c) {
        TSequenceItem item;
        item.Letter = '.';
        // Counted from 0 here, while AlignPart adds 1: the third column is stored as 2 and
        // reported as 3.
        item.Number = c;
        item.InsertionCode = ' ';
        item.Residue = nullptr;
        ruler->Insert(ruler->Count(), &item);
    }
    alignment.AddRow(std::move(ruler));
}
