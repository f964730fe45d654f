/*
 * Carries out one check: loads the structure, the scoring and the alignment rows the parts name,
 * then aligns each configured chain with its row and reports the results as events. RunCheckCore
 * drives the run; HandlePart finds one part's chain and row, has them aligned and walks the result
 * position by position. The part record is filled along the way and travels with the part's
 * events. TOutputList passes the events on to the outputs. Outputs see RunStarted, then for each
 * part PartStarted, its residues and PartFinished or PartFailed, and at the end RunFinished.
 */
#include "driver/uCheckCore.h"

#include <cstddef>
#include <memory>
#include <new>

#include "alignment/uAlignmentFormat.h"
#include "alignment/uNamedRowLoad.h"
#include "alignment/uScoringSystem.h"
#include "alignment/uSequences.h"
#include "driver/uChainLookup.h"
#include "driver/uChainNames.h"
#include "driver/uDiagnostics.h"
#include "driver/uPartAlignment.h"
#include "driver/uResidueNotation.h"
#include "driver/uRunConfiguration.h"
#include "driver/uStructureLoad.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

namespace {

// Held here until the process ends, where the system takes it back in one piece.
TProtein* StructureLeftToProcessEnd = nullptr;

// Changes ASCII letters only, so '-' and other characters come back as they are, whatever the
// locale.
char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A part that cannot be aligned, with the kind of the reason.
class EPartNotAligned : public Exception {
public:
    EPartNotAligned(TFailureKind kind, std::string message) : Exception(std::move(message)), Kind(kind) {}
    TFailureKind Kind;
};

// Also fills the found and script fields of part, which later events read. They are set only once
// the chain is found, so after a throw they hold what they held before.
const TChain& ChainOfPart(const TProtein& protein, TPartInfo& part, char chainLetter,
                          const std::string& chainId)
{
    // These two checks precede the lookup, which would otherwise index model 0 of an empty
    // structure or use the negative result of IndexOfModel as an index.
    if (protein.Count() == 0) throw EPartNotAligned(TFailureKind::NoStructure, "the structure has no model");
    if (part.ModelNumber != -1 && protein.IndexOfModel(part.ModelNumber) < 0)
        throw EPartNotAligned(TFailureKind::NoModel, "no model " + std::to_string(part.ModelNumber));
    TChain* chain = FindPartChain(protein, part.ModelNumber, chainId);
    if (!chain) throw EPartNotAligned(TFailureKind::NoChain, "no chain '" + part.ChainId + "'");
    part.FoundChainId = chain->ChainName;
    part.RasMolCanSelect = RasMolCanSelectChain(*chain);
    // The number of the model really used: with -1 configured it is the first model's own number.
    part.FoundModelNumber = chain->Model ? chain->Model->ModelNumber : 0;
    part.ScriptChainId = std::string(1, ScriptChainLetter(chainLetter, *chain));
    return *chain;
}

bool HasResidueWithLetter(const TChain& chain)
{
    for (std::int32_t r = 0; r < chain.Count(); ++r)
        if (chain.Residues(r)->OneLetterCode() != '-') return true;
    return false;
}

// The checks on chain and row come before the first residue event, so a part refused by one of
// them has reported no residues.
void HandlePart(const TProtein& protein, TAlignment& alignment, const TChainSpec& spec, TPartInfo& part,
                TCheckOutput& out)
{
    const TChain& chain = ChainOfPart(protein, part, spec.ChainLetter, spec.ChainId);
    const std::int32_t namedRow = IndexOfRowNamed(alignment, part.RowName);
    if (namedRow < 0)
        throw EPartNotAligned(TFailureKind::NoRow, "no alignment row named '" + part.RowName + "'");

    // A chain without letters would align as nothing at all and finish as a part of 0 residues.
    if (!HasResidueWithLetter(chain))
        throw EPartNotAligned(TFailureKind::EmptyChain,
                              "no residue of the chain is an amino acid or nucleotide that colmark knows");
    TPartAlignment aligned;
    try {
        aligned = AlignPart(alignment, namedRow, chain);
    } catch (const std::exception& e) {
        // The row is examined only after the alignment has failed, to give a row of nothing but
        // gaps its own reason; other errors go on unchanged.
        if (alignment.Rows(namedRow).NonGapCount() == 0)
            throw EPartNotAligned(TFailureKind::EmptyRow, "the row '" + part.RowName + "' has no letters");
        throw;
    }

    TPartSummary summary;
    const std::size_t n = aligned.StructureText.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char ch = aligned.StructureText[i];
        // Example: structure "A-G", row "AC-", columns 1, 2, 0. Position 0 is placed and
        // identical, position 1 is a gap in the chain and is skipped, and position 2 counts as a
        // residue but is not placed, as only the structure opened that column. This gives 2 chain
        // residues, 1 placed, 1 identical, and first and last column 1.
        if (ch == '-') continue;
        const TResidue* residue = aligned.ResidueOfPosition[i];
        TPlacedResidue placed;
        placed.Column = aligned.ColumnOfPosition[i];
        placed.ResidueName = residue ? residue->ResidueName : std::string();
        placed.ResidueNumber = residue ? residue->ResidueNumber : 0;
        placed.InsertionCode = residue ? residue->InsertionCode : ' ';
        placed.Residue = residue;
        placed.Letter = Upper(ch);
        placed.RowLetter = Upper(aligned.RowText[i]);
        // The structure's letter stands in a loaded column under the same letter of the row.
        placed.Identical = placed.Column > 0 && ch == aligned.RowText[i];
        ++summary.ChainResidues;
        if (placed.Column > 0) ++summary.Placed;
        out.ResiduePlaced(part, placed);
        if (placed.Identical) {
            ++summary.Identical;
            // 0 can stand for "not set yet" because an identical residue has a column of at least
            // 1.
            if (summary.FirstColumn == 0) summary.FirstColumn = placed.Column;
            summary.LastColumn = placed.Column;
            out.ResidueMarked(part, placed);
        }
    }
    // Taken from the chain itself, since the loop above passes over '-' and cannot tell a residue
    // without a letter from a gap.
    for (std::int32_t r = 0; r < chain.Count(); ++r) {
        const TResidue* residue = chain.Residues(r);
        if (residue->OneLetterCode() != '-') continue;
        summary.ResiduesWithoutLetter.push_back(
            ResidueForMessages(residue->ResidueName, residue->ResidueNumber, residue->InsertionCode));
    }
    // Moved only now, because the loop over the positions still reads these members.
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
    // Handlers are tried from top to bottom, so the general Exception one has to stay below those
    // with a wording of their own.
    try {
        step();
    } catch (const EPdbException& e) {
        std::string where = what + " '" + fileName + "'";
        if (e.LineNumber > 0) where += ", line " + std::to_string(e.LineNumber);
        throw Exception(where + ": " + e.Message());
    } catch (const EAlignmentTooWide& e) {
        throw Exception(e.Message() + "; max_columns in [check_task] raises the limit");
    } catch (const EAlignmentFormatError&) {
        throw;  // names its file and line already
    } catch (const Exception& e) {
        throw Exception(fileName.empty() ? what + " (standard input): " + e.Message()
                                         : what + " '" + fileName + "': " + e.Message());
    } catch (const std::bad_alloc&) {
        throw Exception("out of memory while reading the " +
                        (fileName.empty() ? what + " (standard input)" : what + " '" + fileName + "'"));
    }
}

}  // namespace

void RunCheckCore(const std::vector<TCheckOutput*>& outputs, TStructureRelease release)
{
    TOutputList out(outputs);

    // While kept owns the structure, a failure raised anywhere below frees it on the way out.
    auto kept = std::make_unique<TProtein>(PdbFileName);
    TProtein& protein = *kept;
    NamingFile("structure file", PdbFileName, [&] { LoadStructure(protein, PdbLenient); });

    TAlignment alignment;
    LoadScoringSystem(alignment.Scoring, ExecutableDirectory() + "matrix.ini");
    TAlignmentReadOptions readOptions;
    readOptions.DotIsGap = DotIsGap;
    readOptions.MaxColumns = MaxColumns;
    // The parts read their named rows only, and the diagnostics the rows a missing name may
    // have meant; every other row is only streamed past for the width and the gap columns.
    std::vector<std::string> rowNames;
    for (const TChainSpec& spec : ChainSpecs)
        rowNames.push_back(spec.RowName.empty() ? spec.Label : spec.RowName);
    const auto wanted = [&](const std::string& name) {
        for (const std::string& rowName : rowNames)
            if (name == rowName || IsNearMissRowName(name, rowName)) return true;
        return false;
    };
    NamingFile("alignment file", AlignmentFileName,
               [&] { LoadNamedRows(alignment, AlignmentFileName, readOptions, wanted); });
    const TAlignmentTextNotes& notes = alignment.LoadNotes;
    TRunInfo run;
    run.ShortestRow = static_cast<std::int32_t>(notes.ShortestRow);
    run.LongestRow = static_cast<std::int32_t>(notes.LongestRow);
    run.ShortestRowName = notes.ShortestRowName;
    run.LongestRowName = notes.LongestRowName;

    run.ColumnCount = alignment.Width();
    run.UnionName = UnionName;
    run.PdbFileName = PdbFileName;
    run.AlignmentFileName = AlignmentFileName;
    run.ScriptFileName = ScriptFileName;
    run.RunViewer = RunViewer;
    run.Protein = &protein;
    run.Alignment = &alignment;
    // run holds plain pointers to the structure and the alignment. The alignment goes when this
    // function returns, so an output may use them up to RunFinished but not later.
    out.RunStarted(run);

    for (std::size_t i = 0; i < ChainSpecs.size(); ++i) {
        const TChainSpec& spec = ChainSpecs[i];
        TPartInfo part;
        part.Index = static_cast<std::int32_t>(i);
        part.Label = spec.Label;
        // Must choose the name by the same rule as rowNames above, or the part could look for a
        // row that was not kept when loading.
        part.RowName = spec.RowName.empty() ? spec.Label : spec.RowName;
        part.ModelNumber = spec.ModelNumber;
        part.ChainId = spec.ChainId;
        out.PartStarted(part);
        // A part fails alone: whatever it raises is reported and the next part goes on.
        try {
            // HandlePart changes part in place, so PartFailed below can still see the chain that
            // was found before a later step failed.
            HandlePart(protein, alignment, spec, part, out);
        } catch (const EOutputFailure&) {
            throw;  // an output that cannot write ends the run; the part is not to blame
        } catch (const EPartNotAligned& e) {
            out.PartFailed(part, {e.Kind, e.Message()});
        } catch (const std::exception& e) {
            out.PartFailed(part, {TFailureKind::Other, e.what()});
        }
    }
    out.RunFinished();
    // Gives up ownership only after the last event; with AtRunEnd, kept frees the structure on
    // return.
    if (release == TStructureRelease::AtProcessEnd) StructureLeftToProcessEnd = kept.release();
}

// As in the methods below, the outputs are called directly: an exception from one leaves the loop,
// and the outputs after it do not get the event.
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
// Not reached when a failure ends the run early, so an output cannot count on it for its cleanup.
void TOutputList::RunFinished()
{
    for (TCheckOutput* o : FOutputs) o->RunFinished();
}
