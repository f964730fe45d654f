/*
 * Writes the RasMol script while the check is still running, instead of collecting the run first.
 * RunStarted opens the writer and gives each column set and the union an empty start,
 * ResidueMarked extends a column's set as residues arrive, and RunFinished builds the union, adds
 * the views and closes. Every script step goes through OnScript, which decides whether a failure
 * is raised or kept.
 */
#include "outputs/uRasmolOutput.h"

#include <vector>

#include "check/uMessages.h"
#include "outputs/uScriptLines.h"
#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

// An empty script file name means standard output. If making the writer fails there, FScript stays
// null, and the early return keeps later steps from using it. Exceptions other than EInOutError
// pass through.
template <class TStep>
void TRasmolOutput::OnScript(TStep step)
{
    const bool toStandardOutput = FScriptFileName.empty();
    if (toStandardOutput && !FStandardOutputFailure.empty()) return;  // nothing more goes there
    try {
        step();
    } catch (const EInOutError& e) {
        if (!toStandardOutput)
            throw EOutputFailure(NamedFile("script file", FScriptFileName) + ": " + e.Message());
        FStandardOutputFailure = "script (standard output): " + e.Message();
    }
}

void TRasmolOutput::ScriptLine(const std::string& line)
{
    OnScript([&] { FScript->WriteLine(line); });
}

void TRasmolOutput::ScriptLines(const std::vector<std::string>& lines)
{
    // The lines form one step, so a failure part way leaves out the rest.
    OnScript([&] {
        for (const std::string& line : lines) FScript->WriteLine(line);
    });
}

void TRasmolOutput::StandardOutputLine(const std::string& text)
{
    // The failure text is shared with the script: once either has failed on standard output, both
    // stop writing there, and the first cause is kept.
    if (!FStandardOutputFailure.empty()) return;
    try {
        WriteStandardOutputLine(text);
    } catch (const EInOutError& e) {
        FStandardOutputFailure =
            (FScriptFileName.empty() ? "script (standard output): " : "standard output: ") + e.Message();
    }
}

void TRasmolOutput::RunStarted(const TRunInfo& run)
{
    FScriptFileName = run.ScriptFileName;
    FColumnCount = run.ColumnCount;
    FUnionName = run.UnionName;
    // Must come before the first OnScript call, or a failure kept from an earlier run would
    // silence this one.
    FStandardOutputFailure.clear();
    // RasMol names the residues of an mmCIF file in its own way (see TRasmolCifSelection).
    const bool cif = run.Protein && run.Protein->Format == TStructureFormat::Cif;
    if (cif) FCifSelection = std::make_unique<TRasmolCifSelection>(*run.Protein);
    OnScript([&] { FScript = std::make_unique<TTextWriter>(run.ScriptFileName); });
    if (run.RunViewer) ScriptLine(LoadLine(run.PdbFileName, cif));
    // The sets must exist before any residue is marked, since a marking line has the form "define
    // colK colK or ..." and refers to the set itself.
    for (std::int32_t k = 1; k <= FColumnCount; ++k) ScriptLine(EmptyColumnLine(k));
    ScriptLine(EmptyUnionLine(FUnionName));
}

void TRasmolOutput::ResidueMarked(const TPartInfo& part, const TPlacedResidue& residue)
{
    if (!part.RasMolCanSelect) return;  // a set RasMol cannot select would select the wrong chain
    if (!part.InRunStructure) return;   // RasMol holds one molecule: the run's structure
    // A residue that comes without its tree object takes the name form below, even for an mmCIF
    // file.
    if (FCifSelection && residue.Residue) {
        ScriptLine(
            MarkedSelectionLine(residue.Column, FCifSelection->Selection(*residue.Residue, residue.Letter)));
        return;
    }
    // Only the first character of the chain name is used, and '-' stands for an empty one.
    const char chain = part.ScriptChainId.empty() ? '-' : part.ScriptChainId[0];
    ScriptLine(MarkedLine(residue.Column, residue.Letter, residue.ResidueName, residue.ResidueNumber, chain,
                          part.ModelNumber));
}

void TRasmolOutput::PartFailed(const TPartInfo& part, const TPartFailureInfo&)
{
    StandardOutputLine("error in " + part.Label);
}

void TRasmolOutput::RunFinished()
{
    // Runs after the last part, when the column sets are complete.
    for (std::int32_t k = 1; k <= FColumnCount; ++k) ScriptLine(UnionLine(FUnionName, k));
    StandardOutputLine("");
    ScriptLines(OverviewLines(FUnionName));
    for (std::int32_t k = 1; k <= FColumnCount; ++k) ScriptLines(ColumnTourLines(k));
    ScriptLines(FinalViewLines(FUnionName));
    // Closing goes through OnScript as well, so an EInOutError raised by it is reported like one
    // from a write.
    OnScript([&] { FScript->Close(); });
}
