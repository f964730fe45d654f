#include "check/uPartAssociation.h"

#include <algorithm>

#include "alignment/uChainAssociation.h"
#include "alignment/uSequences.h"
#include "check/uPartLookup.h"
#include "check/uPartScoring.h"
#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

namespace {

const TModel& ModelOf(const TProtein& protein, std::int32_t modelNumber, const std::string& file)
{
    if (protein.Count() == 0) throw Exception(file + " has no model");
    const std::int32_t index = modelNumber == -1 ? 0 : protein.IndexOfModel(modelNumber);
    if (index < 0) throw Exception(file + " has no model " + std::to_string(modelNumber));
    return *protein.Models(index);
}

const TChain& ChainOf(const TModel& model, const std::string& name, const std::string& file)
{
    if (const TChain* chain = model.ChainByName(name)) return *chain;
    // A one-letter name as the configured chains take it: as written, else upper-cased.
    if (name.size() == 1)
        if (const TChain* chain = model.ChainByLetter(name[0])) return *chain;
    throw Exception(file + " has no chain '" + name + "' in the model read");
}

void CheckRowsPresent(const TAlignment& alignment, const std::vector<std::string>& rows,
                      const std::string& file)
{
    for (const std::string& row : rows) {
        if (IndexOfRowNamed(alignment, row) >= 0) continue;
        // Only the rows named are read: no other spelling of a name is at hand to hint at.
        throw Exception(file + " has no row named '" + row + "'");
    }
}

// The chains' associations in their order; nucleic-acid chains compared by nucleicAcidScoring
// when it is given.
std::vector<TChainAssociation> AssociateByKind(TAlignment& alignment,
                                               const std::vector<const TChain*>& chains,
                                               const TAssociationOptions& options,
                                               const TScoringSystem* nucleicAcidScoring)
{
    if (!nucleicAcidScoring) return AssociateChains(alignment, chains, options);
    std::vector<const TChain*> ofKind[2];
    for (const TChain* chain : chains) ofKind[IsNucleicAcidChain(*chain) ? 1 : 0].push_back(chain);
    std::vector<TChainAssociation> found = AssociateChains(alignment, ofKind[0], options);
    {
        const TScoringFor scoring(alignment, true, nucleicAcidScoring);
        std::vector<TChainAssociation> nucleic = AssociateChains(alignment, ofKind[1], options);
        found.insert(found.end(), std::make_move_iterator(nucleic.begin()),
                     std::make_move_iterator(nucleic.end()));
    }
    std::vector<TChainAssociation> ordered;
    for (const TChain* chain : chains)
        for (TChainAssociation& association : found)
            if (association.Chain == chain) ordered.push_back(std::move(association));
    return ordered;
}

}  // namespace

bool FindingReadsRow(const TChainFinding& finding, const std::string& name)
{
    return finding.Rows.empty() ||
           std::find(finding.Rows.begin(), finding.Rows.end(), name) != finding.Rows.end();
}

std::vector<TChainSpec> AssociatedParts(const TProtein& protein, TAlignment& alignment,
                                        const TRunConfiguration& run, TMessages& messages,
                                        const TScoringSystem* nucleicAcidScoring)
{
    const TChainFinding& finding = run.FindChains;
    const std::string structureFile = NamedFile("structure file", run.PdbFileName);
    const TModel& model = ModelOf(protein, finding.ModelNumber, structureFile);
    CheckRowsPresent(alignment, finding.Rows, NamedInput("alignment file", run.AlignmentFileName));
    TAssociationOptions options;
    options.MinIdentityPercent = finding.MinIdentityPercent;
    options.MinPlacedPercent = finding.MinPlacedPercent;
    std::vector<const TChain*> chains;
    if (finding.Chains.empty()) {
        for (std::int32_t c = 0; c < model.Count(); ++c) chains.push_back(model.Chains(c));
    } else {
        for (const std::string& name : finding.Chains) {
            const TChain* chain = &ChainOf(model, name, structureFile);
            if (std::find(chains.begin(), chains.end(), chain) == chains.end()) chains.push_back(chain);
        }
    }
    const std::vector<TChainAssociation> associations =
        AssociateByKind(alignment, chains, options, nucleicAcidScoring);
    if (associations.empty())
        throw Exception(structureFile + ": no chain of the model has residues colmark knows");

    std::vector<TChainSpec> parts;
    for (const TChainAssociation& association : associations) {
        messages.Inform(association.Report);
        if (!association.Associated) continue;
        TChainSpec part;
        part.Label = association.RowName;
        part.RowName = association.RowName;
        part.ModelNumber = finding.ModelNumber;
        const bool blank = association.ChainName.find_first_not_of(' ') == std::string::npos;
        part.Chain = blank ? "-" : association.ChainName;
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        throw Exception("no chain of the " + structureFile + " matches a row of the " +
                        NamedInput("alignment file", run.AlignmentFileName) + " (at least " +
                        std::to_string(static_cast<int>(finding.MinIdentityPercent)) + "% identical and " +
                        std::to_string(static_cast<int>(finding.MinPlacedPercent)) + "% placed)");
    return parts;
}
