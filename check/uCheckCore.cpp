#include "check/uCheckCore.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>

#include "alignment/uAlignmentFormat.h"
#include "alignment/uBlosum62.h"
#include "alignment/uNamedRowLoad.h"
#include "alignment/uScoringSystem.h"
#include "alignment/uSequences.h"
#include "check/uChainNames.h"
#include "check/uPartAlignment.h"
#include "check/uPartAssociation.h"
#include "check/uPartLookup.h"
#include "check/uPartScoring.h"
#include "check/uResidueNotation.h"
#include "check/uStructureLoad.h"
#include "platform/Ascii.h"
#include "platform/Exception.h"
#include "platform/FileIdentity.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

namespace {

// Held here until the process ends, where the system takes them back in one piece.
std::vector<TProtein*>* StructuresLeftToProcessEnd = nullptr;

void LeaveToProcessEnd(std::unique_ptr<TProtein> structure)
{
    if (!StructuresLeftToProcessEnd) StructuresLeftToProcessEnd = new std::vector<TProtein*>;
    StructuresLeftToProcessEnd->push_back(structure.release());
}

// Whether two names lead to one structure file: by name, or one file under two ("./a.pdb", a link).
bool SameStructureFile(const std::string& a, const std::string& b)
{
    return a == b || SameFile(a, b);
}

// The structure part is in: the run's, or one of the parts' own files; nullptr when not loaded.
const TProtein* StructureOfPart(const std::string& fileName, const TProtein& runStructure,
                                const TPartStructures& own)
{
    if (SameStructureFile(fileName, runStructure.FileName)) return &runStructure;
    for (const auto& structure : own)
        if (SameStructureFile(fileName, structure->FileName)) return structure.get();
    return nullptr;
}

// A part that cannot be aligned, with the kind of the reason.
class EPartNotAligned : public Exception {
public:
    EPartNotAligned(TFailureKind kind, std::string message) : Exception(std::move(message)), Kind(kind) {}
    TFailureKind Kind;
};

// Finds the part's model, chain and row and notes them in part; raises what is missing.
std::int32_t FindTarget(const TProtein& protein, const TAlignment& alignment, const TChainSpec& spec,
                        TPartInfo& part)
{
    const TPartTarget target = FindPartTarget(protein, alignment, spec);
    part.Model = target.Model;
    part.FoundModelPosition = target.ModelPosition;
    part.Chain = target.Chain;
    if (target.Chain) {
        part.FoundChainId = target.Chain->ChainName;
        part.RasMolCanSelect = RasMolCanSelectChain(*target.Chain);
        part.FoundModelNumber = target.Chain->Model ? target.Chain->Model->ModelNumber : 0;
        part.ScriptChainId = std::string(1, ScriptChainLetter(spec.Chain[0], *target.Chain));
    }
    if (target.Found) return target.Row;
    switch (target.Failure) {
        case TFailureKind::NoStructure:
            throw EPartNotAligned(target.Failure, "the structure has no model");
        case TFailureKind::NoModel:
            throw EPartNotAligned(target.Failure, "no model " + std::to_string(spec.ModelNumber));
        case TFailureKind::NoChain:
            throw EPartNotAligned(target.Failure, "no chain '" + spec.Chain + "'");
        default:
            throw EPartNotAligned(target.Failure, "no alignment row named '" + spec.Row() + "'");
    }
}

bool HasResidueWithLetter(const TChain& chain)
{
    for (std::int32_t r = 0; r < chain.Count(); ++r)
        if (chain.Residues(r)->OneLetterCode() != '-') return true;
    return false;
}

void HandlePart(TAlignment& alignment, const TChainSpec& spec, TPartInfo& part, TCheckOutput& out,
                const TScoringSystem* nucleicAcidScoring)
{
    if (!part.Protein)
        throw EPartNotAligned(TFailureKind::NoStructure,
                              "the structure file '" + part.PdbFileName + "' was not read");
    const std::int32_t namedRow = FindTarget(*part.Protein, alignment, spec, part);
    const TChain& chain = *part.Chain;

    // A chain without letters would align as nothing at all and finish as a part of 0 residues.
    if (!HasResidueWithLetter(chain))
        throw EPartNotAligned(TFailureKind::EmptyChain,
                              "no residue of the chain is an amino acid or nucleotide that colmark knows");
    TPartAlignment aligned;
    try {
        const TScoringFor scoring(alignment, chain, nucleicAcidScoring);
        aligned = AlignPart(alignment, namedRow, chain);
    } catch (const std::exception& e) {
        if (alignment.Rows(namedRow).NonGapCount() == 0)
            throw EPartNotAligned(TFailureKind::EmptyRow, "the row '" + part.RowName + "' has no letters");
        throw;
    }

    TPartSummary summary;
    const std::size_t n = aligned.StructureText.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char ch = aligned.StructureText[i];
        if (ch == '-') continue;
        const TResidue* residue = aligned.ResidueOfPosition[i];
        TPlacedResidue placed;
        placed.Column = aligned.ColumnOfPosition[i];
        placed.ResidueName = residue ? residue->ResidueName : std::string();
        placed.ResidueNumber = residue ? residue->ResidueNumber : 0;
        placed.InsertionCode = residue ? residue->InsertionCode : ' ';
        placed.Residue = residue;
        placed.Letter = ToUpperAscii(ch);
        placed.RowLetter = ToUpperAscii(aligned.RowText[i]);
        // The structure's letter stands in a loaded column under the same letter of the row.
        placed.Identical = placed.Column > 0 && ch == aligned.RowText[i];
        ++summary.ChainResidues;
        if (placed.Column > 0) ++summary.Placed;
        out.ResiduePlaced(part, placed);
        if (placed.Identical) {
            ++summary.Identical;
            if (summary.FirstColumn == 0) summary.FirstColumn = placed.Column;
            summary.LastColumn = placed.Column;
            out.ResidueMarked(part, placed);
        }
    }
    for (std::int32_t r = 0; r < chain.Count(); ++r) {
        const TResidue* residue = chain.Residues(r);
        if (residue->OneLetterCode() != '-') continue;
        summary.ResiduesWithoutLetter.push_back(
            ResidueForMessages(residue->ResidueName, residue->ResidueNumber, residue->InsertionCode));
    }
    summary.RowText = std::move(aligned.RowText);
    summary.StructureText = std::move(aligned.StructureText);
    summary.ColumnOfPosition = std::move(aligned.ColumnOfPosition);
    out.PartFinished(part, summary);
}

// Runs Step; a failure is raised again with the file it concerns (and the line, for the
// structure) in front of its message.
template <class TStep>
void NamingFile(const std::string& what, const std::string& fileName, TStep step)
{
    try {
        step();
    } catch (const EPdbException& e) {
        std::string where = NamedFile(what, fileName);
        if (e.LineNumber > 0) where += ", line " + std::to_string(e.LineNumber);
        throw Exception(where + ": " + e.Message());
    } catch (const EAlignmentTooWide& e) {
        throw Exception(e.Message() + "; max_columns in [check_task] raises the limit");
    } catch (const EAlignmentFormatError&) {
        throw;  // names its file and line already
    } catch (const Exception& e) {
        throw Exception(NamedInput(what, fileName) + ": " + e.Message());
    } catch (const std::bad_alloc&) {
        throw Exception("out of memory while reading the " + NamedInput(what, fileName));
    }
}

}  // namespace

void LoadCheckStructure(const TRunConfiguration& config, TProtein& protein, TMessages& messages)
{
    NamingFile("structure file", config.PdbFileName,
               [&] { LoadStructure(protein, config.PdbLenient, messages); });
}

void LoadPartStructures(const TRunConfiguration& config, const TProtein& runStructure, TPartStructures& own,
                        TMessages& messages)
{
    for (const TChainSpec& spec : config.Parts) {
        const std::string& fileName = spec.StructureFile(config.PdbFileName);
        if (StructureOfPart(fileName, runStructure, own)) continue;
        own.push_back(std::make_unique<TProtein>(fileName));
        TProtein& protein = *own.back();
        NamingFile("structure file", fileName, [&] { LoadStructure(protein, config.PdbLenient, messages); });
    }
}

TAlignmentReadOptions AlignmentReadOptions(const TRunConfiguration& config)
{
    TAlignmentReadOptions readOptions;
    readOptions.DotIsGap = config.DotIsGap;
    readOptions.MaxColumns = config.MaxColumns;
    return readOptions;
}

void LoadCheckAlignment(const TRunConfiguration& config, const TScoringSystem& identity,
                        TAlignment& alignment, TEveryRow* everyRow, TPartFinder* finder)
{
    alignment.Scoring = ScoringNamed(config.ScoringName, identity);
    const TAlignmentReadOptions readOptions = AlignmentReadOptions(config);
    // The parts read their named rows only, and the diagnostics the rows a missing name may
    // have meant; every other row is only streamed past for the width and the gap columns.
    std::vector<std::string> rowNames;
    for (const TChainSpec& spec : config.Parts) rowNames.push_back(spec.Row());
    const auto wanted = [&](const std::string& name) {
        // Found by sequence, the rows go through the finder as they are read; row objects are
        // made afterwards for the rows the parts take.
        if (config.FindChains.Enabled) return false;
        for (const std::string& rowName : rowNames)
            if (name == rowName || IsNearMissRowName(name, rowName)) return true;
        return false;
    };
    if (config.FindChains.Enabled && !finder) throw std::logic_error("finding chains needs its finder");
    TRecordWatcher* const watcher = finder ? finder->Watcher() : nullptr;
    NamingFile("alignment file", config.AlignmentFileName, [&] {
        LoadNamedRows(alignment, config.AlignmentFileName, readOptions, wanted, everyRow, watcher);
    });
}

void RunCheckParts(const TRunConfiguration& config, const TProtein& protein, TAlignment& alignment,
                   const TScoringSystem& identity, TMessages& messages,
                   const std::vector<TCheckOutput*>& outputs, const TPartStructures& own,
                   const TEveryRow* everyRow, TPartFinder* finder)
{
    TOutputList out(outputs);
    // BLOSUM62 is a protein matrix: a nucleic-acid chain is aligned by identity all the same.
    const TScoringSystem* nucleicAcidScoring = config.ScoringName == "identity" ? nullptr : &identity;
    // Found by sequence, the parts name their rows only once the alignment is there.
    if (config.FindChains.Enabled && !finder) throw std::logic_error("finding chains needs its finder");
    const std::vector<TChainSpec> parts =
        config.FindChains.Enabled ? finder->Parts(alignment, messages, nucleicAcidScoring) : config.Parts;
    // The search may have read rows where they stand in the file.
    if (everyRow) everyRow->Letters.CheckUnchanged();
    const TAlignmentTextNotes& notes = alignment.LoadNotes;
    TRunInfo run;
    run.ShortestRow = static_cast<std::int32_t>(notes.ShortestRow);
    run.LongestRow = static_cast<std::int32_t>(notes.LongestRow);
    run.ShortestRowName = notes.ShortestRowName;
    run.LongestRowName = notes.LongestRowName;

    run.ColumnCount = alignment.Width();
    run.UnionName = config.UnionName;
    run.UnionNameConfigured = config.UnionNameConfigured;
    run.PdbFileName = config.PdbFileName;
    run.AlignmentFileName = config.AlignmentFileName;
    run.ScriptFileName = config.ScriptFileName;
    run.RunViewer = config.RunViewer;
    run.ColorBy = config.ColorBy;
    run.ScoresAsked = config.ScoresAsked;
    run.ReadOptions = AlignmentReadOptions(config);
    run.Protein = &protein;
    run.Alignment = &alignment;
    run.EveryRow = config.StoreEveryRow ? everyRow : nullptr;
    out.RunStarted(run);

    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TChainSpec& spec = parts[i];
        TPartInfo part;
        part.Index = static_cast<std::int32_t>(i);
        part.Label = spec.Label;
        part.RowName = spec.Row();
        part.ModelNumber = spec.ModelNumber;
        part.ChainId = spec.Chain;
        part.PdbFileName = spec.StructureFile(config.PdbFileName);
        part.Protein = StructureOfPart(part.PdbFileName, protein, own);
        part.InRunStructure = part.Protein == &protein;
        out.PartStarted(part);
        // A part fails alone: whatever it raises is reported and the next part goes on.
        try {
            HandlePart(alignment, spec, part, out, nucleicAcidScoring);
        } catch (const EOutputFailure&) {
            throw;  // an output that cannot write ends the run; the part is not to blame
        } catch (const EPartNotAligned& e) {
            out.PartFailed(part, {e.Kind, e.Message()});
        } catch (const std::exception& e) {
            out.PartFailed(part, {TFailureKind::Other, e.what()});
        }
    }
    out.RunFinished();
}

void RunCheckCore(const TRunConfiguration& config, const TScoringSystem& identity, TMessages& messages,
                  const std::vector<TCheckOutput*>& outputs, TStructureRelease release)
{
    auto kept = std::make_unique<TProtein>(config.PdbFileName);
    LoadCheckStructure(config, *kept, messages);
    TPartStructures own;
    LoadPartStructures(config, *kept, own, messages);
    TAlignment alignment;
    TEveryRow everyRow;
    TEveryRow* const everyRowOrNull = config.StoreEveryRow ? &everyRow : nullptr;
    // Finding chains by sequence, the rows pass the chains' prefilter as they are read.
    std::unique_ptr<TPartFinder> finder;
    if (config.FindChains.Enabled)
        finder = std::make_unique<TPartFinder>(*kept, config, AlignmentReadOptions(config), everyRowOrNull);
    LoadCheckAlignment(config, identity, alignment, everyRowOrNull, finder.get());
    RunCheckParts(config, *kept, alignment, identity, messages, outputs, own, everyRowOrNull, finder.get());
    if (release == TStructureRelease::AtProcessEnd) {
        LeaveToProcessEnd(std::move(kept));
        for (auto& structure : own) LeaveToProcessEnd(std::move(structure));
    }
}

void TOutputList::RunStarted(const TRunInfo& run)
{
    for (TCheckOutput* o : FOutputs) o->RunStarted(run);
}
void TOutputList::PartStarted(const TPartInfo& part)
{
    for (TCheckOutput* o : FOutputs) o->PartStarted(part);
}
void TOutputList::ResiduePlaced(const TPartInfo& part, const TPlacedResidue& residue)
{
    for (TCheckOutput* o : FOutputs) o->ResiduePlaced(part, residue);
}
void TOutputList::ResidueMarked(const TPartInfo& part, const TPlacedResidue& residue)
{
    for (TCheckOutput* o : FOutputs) o->ResidueMarked(part, residue);
}
void TOutputList::PartFinished(const TPartInfo& part, const TPartSummary& summary)
{
    for (TCheckOutput* o : FOutputs) o->PartFinished(part, summary);
}
void TOutputList::PartFailed(const TPartInfo& part, const TPartFailureInfo& failure)
{
    for (TCheckOutput* o : FOutputs) o->PartFailed(part, failure);
}
void TOutputList::RunFinished()
{
    for (TCheckOutput* o : FOutputs) o->RunFinished();
}
