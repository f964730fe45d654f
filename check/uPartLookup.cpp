#include "check/uPartLookup.h"

#include <memory>
#include <string_view>

#include "alignment/uSequences.h"
#include "structure/uPDBStructure.h"

namespace {

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "NAME/12-140" -> "NAME"; other names as they are.
std::string WithoutRangeSuffix(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return name;
    const std::string_view range(name.data() + slash + 1, name.size() - slash - 1);
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == range.size()) return name;
    for (std::size_t i = 0; i < range.size(); ++i)
        if (i != dash && (range[i] < '0' || range[i] > '9')) return name;
    return name.substr(0, slash);
}

std::string LastBarField(const std::string& name)
{
    const std::size_t bar = name.rfind('|');
    return bar == std::string::npos ? name : name.substr(bar + 1);
}

}  // namespace

TChain* FindChain(const TProtein& protein, std::int32_t modelNumber, char chainLetter)
{
    std::int32_t index = modelNumber == -1 ? 0 : protein.IndexOfModel(modelNumber);
    TModel* model = protein.Models(index);
    TChain* chain = model->ChainByLetter(chainLetter);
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
        item.Number = c;
        item.InsertionCode = ' ';
        item.Residue = nullptr;
        ruler->Insert(ruler->Count(), &item);
    }
    alignment.AddRow(std::move(ruler));
}

bool IsNearMissRowName(const std::string& name, const std::string& rowName)
{
    // Without a range suffix or bar fields only the whole name can match, and only when it is
    // as long; the loader asks this of every row of big alignments.
    if (name.size() != rowName.size() && name.find_first_of("/|") == std::string::npos) return false;
    const std::string wanted = LowerCase(rowName);
    return LowerCase(name) == wanted || LowerCase(WithoutRangeSuffix(name)) == wanted ||
           LowerCase(LastBarField(name)) == wanted;
}

std::string NearMissRowName(const TAlignment& alignment, const std::string& rowName)
{
    // Every row but the column ruler, which the core appends last.
    const std::int32_t rows = alignment.Count() > 0 ? alignment.Count() - 1 : 0;
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::string& name = alignment.Rows(r).Name;
        if (IsNearMissRowName(name, rowName)) return name;
    }
    return "";
}
