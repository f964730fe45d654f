/*
 * Builds the names of chains, models and residues for the outputs from what was recorded for a
 * part, with fallbacks where nothing was found.
 */
#include "check/uResidueNotation.h"

#include "structure/uPDBStructure.h"

namespace {

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

}  // namespace

// The identifier found in the structure wins; the configured one serves only when none was found,
// and "-" counts as no chain.
std::string ChainIdOf(const TPartInfo& part)
{
    std::string id = part.FoundChainId;
    if (id.empty() && part.ChainId != "-") id = part.ChainId;
    return WithoutBlanks(id);
}

std::int32_t ModelNumberOf(const TPartInfo& part)
{
    return part.FoundModelNumber;
}

std::int32_t ModelPositionOf(const TPartInfo& part)
{
    return part.FoundModelPosition > 0 ? part.FoundModelPosition : 1;
}

std::int32_t ModelCountOf(const TRunInfo& run)
{
    return run.Protein && run.Protein->Count() > 0 ? run.Protein->Count() : 1;
}

std::string ResidueNameOf(const TPlacedResidue& residue)
{
    return WithoutBlanks(residue.ResidueName);
}

// The model suffix appears only if the part was configured with a model, but the number printed is
// that of the model found. Name " DG", number 5, blank insertion code, chain B and model 2 give
// "DG5:B/2".
std::string ResidueText(const TPartInfo& part, const TPlacedResidue& residue)
{
    std::string text = ResidueNameOf(residue) + std::to_string(residue.ResidueNumber);
    if (residue.InsertionCode != ' ') text += residue.InsertionCode;
    const std::string chain = ChainIdOf(part);
    if (!chain.empty()) text += ':' + chain;
    if (part.ModelNumber != -1) text += '/' + std::to_string(ModelNumberOf(part));
    return text;
}

std::string ResidueForMessages(const std::string& name, std::int32_t number, char insertionCode)
{
    std::string text = WithoutBlanks(name) + ' ' + std::to_string(number);
    if (insertionCode != ' ') text += insertionCode;
    return text;
}
