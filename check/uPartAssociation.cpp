/*
 * Turns the chains of one model into parts by matching them to alignment rows by sequence. The
 * constructor chooses the model and chains before the alignment is read and builds the scan that
 * Watcher hands to the reader. Once reading is done, Parts asks the scan for its associations,
 * reports them and puts the matched rows into the alignment. A model or chain error met in the
 * constructor is stored and only thrown from Parts, so a finder that was constructed may still
 * fail there.
 */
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

// Number -1 takes the model at index 0 whatever its own number is, so an empty protein has to be
// refused first.
const TModel& ModelOf(const TProtein& protein, std::int32_t modelNumber, const std::string& file)
{
    if (protein.Count() == 0) throw Exception(file + " has no model");
    const std::int32_t index = modelNumber == -1 ? 0 : protein.IndexOfModel(modelNumber);
    if (index < 0) throw Exception(file + " has no model " + std::to_string(modelNumber));
    return *protein.Models(index);
}

// The whole name is tried first. Only a one-character name gets the second lookup by letter, so a
// longer name has to match exactly.
const TChain& ChainOf(const TModel& model, const std::string& name, const std::string& file)
{
    if (const TChain* chain = model.ChainByName(name)) return *chain;
    // A one-letter name as the configured chains take it: as written, else upper-cased.
    if (name.size() == 1)
        if (const TChain* chain = model.ChainByLetter(name[0])) return *chain;
    throw Exception(file + " has no chain '" + name + "' in the model read");
}

// Throws at the first name in rows that has no exact match; an empty list passes, as it asks for
// no particular row.
void CheckRowsPresent(const std::vector<std::string>& names, const std::vector<std::string>& rows,
                      const std::string& file)
{
    for (const std::string& row : rows) {
        if (std::find(names.begin(), names.end(), row) != names.end()) continue;
        // Only the rows named are read: no other spelling of a name is at hand to hint at.
        throw Exception(file + " has no row named '" + row + "'");
    }
}

// Gives the alignment, which holds the column ruler only, a row object for the first row of
// each name, in file order before the ruler: the rows the parts look up by name.
void AddNamedRows(TAlignment& alignment, const TAssociationScan& scan, const std::vector<std::string>& names)
{
    // The width is read before the ruler goes, because the new ruler must span the same columns.
    // The ruler is taken out and rebuilt so that it ends up behind the added rows, where its users
    // look for it.
    const std::int32_t ruler = alignment.Count() - 1;
    const std::int32_t width = alignment.Rows(ruler).Count();
    alignment.DeleteRow(ruler);
    std::vector<std::string> added;
    const std::vector<std::string>& every = scan.Names();
    for (std::size_t r = 0; r < every.size(); ++r) {
        const std::string& name = every[r];
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        // Later rows of the same name are skipped: file rows A, B, A, C with names C, A, A give A,
        // C and then the ruler.
        if (std::find(added.begin(), added.end(), name) != added.end()) continue;
        added.push_back(name);
        // As the loader builds a row from its record; the record's gap columns are gone already.
        const std::string letters = scan.RowText(static_cast<std::int32_t>(r));
        auto row = std::make_unique<TProteinText>();
        row->AddLetters(letters.data(), letters.size(), 1);
        row->Name = name;
        alignment.AddRow(std::move(row));
    }
    auto newRuler = std::make_unique<TColumnRuler>();
    const std::string dots(static_cast<std::size_t>(width), '.');
    // Numbering starts at 0 here but at 1 for the rows; AlignPart's layout adds 1 to a ruler
    // number to get the 1-based column.
    newRuler->AddLetters(dots.data(), dots.size(), 0);
    alignment.AddRow(std::move(newRuler));
}

}  // namespace

bool FindingReadsRow(const TChainFinding& finding, const std::string& name)
{
    return finding.Rows.empty() ||
           std::find(finding.Rows.begin(), finding.Rows.end(), name) != finding.Rows.end();
}

// Keeps a reference to run, and the row filter given to the scan refers to run.FindChains, so run
// must outlive this object. Lookup failures don't leave the constructor; they are kept for Parts.
TPartFinder::TPartFinder(const TProtein& protein, const TRunConfiguration& run,
                         const TAlignmentReadOptions& readOptions, const TEveryRow* everyRow)
    : FRun(run), FStructureFile(NamedFile("structure file", run.PdbFileName))
{
    const TChainFinding& finding = run.FindChains;
    const TModel* model = nullptr;
    try {
        // A missing structure file reads as an empty structure: name the real cause, not the model.
        if (protein.Count() == 0)
            if (std::string missing = MissingStructureText(protein); !missing.empty())
                throw Exception(missing);
        model = &ModelOf(protein, finding.ModelNumber, FStructureFile);
    } catch (const std::exception&) {
        // Returning here leaves FScan null, which is why Watcher gives nullptr and Parts must
        // rethrow this error before it touches the scan.
        FModelError = std::current_exception();
        return;
    }
    std::vector<const TChain*> chains;
    try {
        if (finding.Chains.empty()) {
            for (std::int32_t c = 0; c < model->Count(); ++c) chains.push_back(model->Chains(c));
        } else {
            for (const std::string& name : finding.Chains) {
                const TChain* chain = &ChainOf(*model, name, FStructureFile);
                // Two spellings can lead to one chain, such as "A" and "a" in a model that has
                // only A; it is compared by address and entered once.
                if (std::find(chains.begin(), chains.end(), chain) == chains.end()) chains.push_back(chain);
            }
        }
    } catch (const std::exception&) {
        // Raised once the rows the finding names are checked, as the reading finds them.
        FChainError = std::current_exception();
        // Drops the chains found before the failing name. The scan is still built, since Parts
        // needs its row names to check the rows before it raises the chain error.
        chains.clear();
    }
    TAssociationOptions options;
    options.MinIdentityPercent = finding.MinIdentityPercent;
    options.MinPlacedPercent = finding.MinPlacedPercent;
    FScan = std::make_unique<TAssociationScan>(
        chains, options, [&finding](const std::string& name) { return FindingReadsRow(finding, name); },
        run.AlignmentFileName, readOptions, everyRow);
}

TPartFinder::~TPartFinder() = default;

// The scan stays owned by this object, so the pointer must not be used after the finder is gone.
TRecordWatcher* TPartFinder::Watcher()
{
    return FScan.get();
}

std::vector<TChainSpec> TPartFinder::Parts(TAlignment& alignment, TMessages& messages,
                                           const TScoringSystem* nucleicAcidScoring)
{
    const TChainFinding& finding = FRun.FindChains;
    // The order matters: without a model there is no scan to ask for names, and a missing row is
    // reported ahead of a missing chain.
    if (FModelError) std::rethrow_exception(FModelError);
    const std::string alignmentFile = NamedInput("alignment file", FRun.AlignmentFileName);
    CheckRowsPresent(FScan->Names(), finding.Rows, alignmentFile);
    if (FChainError) std::rethrow_exception(FChainError);
    const std::vector<TChainAssociation> associations =
        FScan->Associate(alignment.Scoring, nucleicAcidScoring);
    if (associations.empty())
        throw Exception(FStructureFile + ": no chain of the model has residues colmark knows");
    // A file without usable rows is said once for the file rather than as each chain's missing row.
    const TAlignmentTextNotes& notes = alignment.LoadNotes;
    // One chain with a candidate row, even one that was not associated, is enough to skip this
    // error. The list can't be empty here, so all_of really tests a chain.
    if ((FScan->Names().empty() || notes.NotAlignment()) &&
        std::all_of(associations.begin(), associations.end(),
                    [](const TChainAssociation& a) { return a.Row < 0; }))
        throw Exception(alignmentFile + (notes.NotAlignment()
                                             ? std::string(" has no rows colmark can use: it ") +
                                                   TAlignmentTextNotes::NotAlignmentText
                                             : std::string(" has no rows")));

    std::vector<TChainSpec> parts;
    for (const TChainAssociation& association : associations) {
        // Reported before the skip, so that a chain without a match still gets its line.
        messages.Inform(association.Report);
        if (!association.Associated) continue;
        TChainSpec part;
        part.Label = association.RowName;
        part.RowName = association.RowName;
        part.ModelNumber = finding.ModelNumber;
        // True for an empty name too, since nothing other than a blank is found in it. "-" is the
        // value FindPartTarget resolves to the blank chain, or else to the model's first chain.
        const bool blank = association.ChainName.find_first_not_of(' ') == std::string::npos;
        part.Chain = blank ? "-" : association.ChainName;
        parts.push_back(std::move(part));
    }
    std::vector<std::string> rowNames;
    for (const TChainSpec& part : parts) rowNames.push_back(part.RowName);
    // Runs even when no part was found: the alignment then holds just a fresh ruler when the error
    // below is thrown. Several chains may share a row, so rowNames can hold repeats.
    AddNamedRows(alignment, *FScan, rowNames);
    // The casts cut off decimals, so a limit of 32.5 is shown as 32.
    if (parts.empty())
        throw Exception("no chain of the " + FStructureFile + " matches a row of the " + alignmentFile +
                        " (at least " + std::to_string(static_cast<int>(finding.MinIdentityPercent)) +
                        "% identical and " + std::to_string(static_cast<int>(finding.MinPlacedPercent)) +
                        "% placed)");
    return parts;
}
