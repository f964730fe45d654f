#include "check/uPartAssociation.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "alignment/uChainAssociation.h"
#include "alignment/uSequences.h"
#include "check/uPartLookup.h"
#include "check/uStructureLoad.h"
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

void CheckRowsPresent(const TEveryRow& everyRow, const std::vector<std::string>& rows,
                      const std::string& file)
{
    for (const std::string& row : rows) {
        if (std::find(everyRow.Names.begin(), everyRow.Names.end(), row) != everyRow.Names.end()) continue;
        // Only the rows named are read: no other spelling of a name is at hand to hint at.
        throw Exception(file + " has no row named '" + row + "'");
    }
}

// The chains' associations in their order; nucleic-acid chains compared by nucleicAcidScoring
// when it is given.
std::vector<TChainAssociation> AssociateByKind(const TEveryRow& everyRow, const TScoringSystem& scoring,
                                               const std::vector<const TChain*>& chains,
                                               const TAssociationOptions& options,
                                               const std::function<bool(const std::string&)>& takes,
                                               const TScoringSystem* nucleicAcidScoring)
{
    if (!nucleicAcidScoring) return AssociateChains(everyRow, scoring, chains, options, takes);
    std::vector<const TChain*> ofKind[2];
    for (const TChain* chain : chains) ofKind[IsNucleicAcidChain(*chain) ? 1 : 0].push_back(chain);
    std::vector<TChainAssociation> found = AssociateChains(everyRow, scoring, ofKind[0], options, takes);
    std::vector<TChainAssociation> nucleic =
        AssociateChains(everyRow, *nucleicAcidScoring, ofKind[1], options, takes);
    found.insert(found.end(), std::make_move_iterator(nucleic.begin()),
                 std::make_move_iterator(nucleic.end()));
    std::vector<TChainAssociation> ordered;
    for (const TChain* chain : chains)
        for (TChainAssociation& association : found)
            if (association.Chain == chain) ordered.push_back(std::move(association));
    return ordered;
}

// Gives the alignment, which holds the column ruler only, a row object for the first row of
// each name, in file order before the ruler: the rows the parts look up by name.
void AddNamedRows(TAlignment& alignment, const TEveryRow& everyRow, const std::vector<std::string>& names)
{
    const std::int32_t ruler = alignment.Count() - 1;
    const std::int32_t width = alignment.Rows(ruler).Count();
    alignment.DeleteRow(ruler);
    std::vector<std::string> added;
    for (std::size_t r = 0; r < everyRow.Names.size(); ++r) {
        const std::string& name = everyRow.Names[r];
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        if (std::find(added.begin(), added.end(), name) != added.end()) continue;
        added.push_back(name);
        // As the loader builds a row from its record; the record's gap columns are gone already.
        auto row = std::make_unique<TProteinText>();
        row->AddLetters(everyRow.Letters[r].data(), static_cast<std::size_t>(everyRow.Columns[r]), 1);
        row->Name = name;
        alignment.AddRow(std::move(row));
    }
    auto newRuler = std::make_unique<TColumnRuler>();
    const std::string dots(static_cast<std::size_t>(width), '.');
    newRuler->AddLetters(dots.data(), dots.size(), 0);
    alignment.AddRow(std::move(newRuler));
}

}  // namespace

bool FindingReadsRow(const TChainFinding& finding, const std::string& name)
{
    return finding.Rows.empty() ||
           std::find(finding.Rows.begin(), finding.Rows.end(), name) != finding.Rows.end();
}

std::vector<TChainSpec> AssociatedParts(const TProtein& protein, TAlignment& alignment,
                                        const TEveryRow& everyRow, const TRunConfiguration& run,
                                        TMessages& messages, const TScoringSystem* nucleicAcidScoring)
{
    const TChainFinding& finding = run.FindChains;
    const std::string structureFile = NamedFile("structure file", run.PdbFileName);
    // A missing structure file reads as an empty structure: name the real cause, not the model.
    if (protein.Count() == 0)
        if (std::string missing = MissingStructureText(protein); !missing.empty()) throw Exception(missing);
    const TModel& model = ModelOf(protein, finding.ModelNumber, structureFile);
    CheckRowsPresent(everyRow, finding.Rows, NamedInput("alignment file", run.AlignmentFileName));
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
    const std::vector<TChainAssociation> associations = AssociateByKind(
        everyRow, alignment.Scoring, chains, options,
        [&](const std::string& name) { return FindingReadsRow(finding, name); }, nucleicAcidScoring);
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
    std::vector<std::string> rowNames;
    for (const TChainSpec& part : parts) rowNames.push_back(part.RowName);
    AddNamedRows(alignment, everyRow, rowNames);
    if (parts.empty())
        throw Exception("no chain of the " + structureFile + " matches a row of the " +
                        NamedInput("alignment file", run.AlignmentFileName) + " (at least " +
                        std::to_string(static_cast<int>(finding.MinIdentityPercent)) + "% identical and " +
                        std::to_string(static_cast<int>(finding.MinPlacedPercent)) + "% placed)");
    return parts;
}
