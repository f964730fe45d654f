#include "driver/uChainLookup.h"

#include <memory>

#include "alignment/uSequences.h"
#include "structure/uPDBStructure.h"

TChain* FindChain(const TProtein& Protein, std::int32_t ModelNumber, char ChainLetter)
{
    std::int32_t index = ModelNumber == -1 ? 0 : Protein.IndexOfModel(ModelNumber);
    TModel* model = Protein.Models(index);
    TChain* chain = model->ChainByLetter(ChainLetter);
    if (!chain && ChainLetter == '-') chain = model->Chains(0);
    return chain;
}

char ScriptChainLetter(char ConfiguredLetter, const TChain& Found)
{
    return ConfiguredLetter == '-' || ConfiguredLetter == ' ' ? ConfiguredLetter : Found.ChainID;
}

std::int32_t IndexOfRowNamed(const TAlignment& Alignment, const std::string& Label)
{
    for (std::int32_t r = 0; r < Alignment.Count(); ++r)
        if (Alignment.Rows(r).Name == Label) return r;
    return -1;
}

void AddColumnRuler(TAlignment& Alignment)
{
    std::int32_t width = Alignment.Width();
    auto ruler = std::make_unique<TSequence>();
    for (std::int32_t c = 0; c < width; ++c) {
        TSequenceItem item;
        item.Letter = '.';
        item.Number = c;
        item.InsertionCode = ' ';
        item.Residue = nullptr;
        ruler->Insert(ruler->Count(), &item);
    }
    Alignment.AddRow(std::move(ruler));
}
