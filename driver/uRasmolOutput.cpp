/*
 * Writes the RasMol script while the check runs. Start opens it and defines an empty set for each
 * column and for the union, ResidueMarked adds a line for each identical residue, and Finish joins
 * the columns into the union and writes the views. RunStarted has to come first, as it creates the
 * writer the other steps use.
 */
#include "driver/uRasmolOutput.h"

#include <vector>

#include "driver/uScriptLines.h"
#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

namespace {

void WriteLines(TTextWriter& script, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) script.WriteLine(line);
}

}  // namespace

namespace {

// Raises a write failure again with the script named in front of it.
template <class TStep>
void NamingScript(const std::string& fileName, TStep step)
{
    // Only Exception is caught and reworded; other types, such as std::bad_alloc, pass through as
    // they are.
    try {
        step();
    } catch (const Exception& e) {
        throw Exception(
            (fileName.empty() ? std::string("script (standard output)") : "script file '" + fileName + "'") +
            ": " + e.Message());
    }
}

}  // namespace

void TRasmolOutput::RunStarted(const TRunInfo& run)
{
    NamingScript(run.ScriptFileName, [&] { Start(run); });
}

void TRasmolOutput::RunFinished()
{
    NamingScript(FScriptFileName, [&] { Finish(); });
}

void TRasmolOutput::Start(const TRunInfo& run)
{
    FScriptFileName = run.ScriptFileName;
    FColumnCount = run.ColumnCount;
    FUnionName = run.UnionName;
    // RasMol names the residues of an mmCIF file in its own way (see TRasmolCifSelection).
    const bool cif = run.Protein && run.Protein->Format == EStructureFormat::Cif;
    // Exists only for mmCIF, so ResidueMarked can use the pointer itself to choose the kind of
    // line.
    if (cif) FCifSelection = std::make_unique<TRasmolCifSelection>(*run.Protein);
    FScript = std::make_unique<TTextWriter>(run.ScriptFileName);
    if (run.RunViewer) FScript->WriteLine(LoadLine(run.PdbFileName, cif));
    // Each column from 1 to the column count gets its set, even one where nothing will be marked,
    // because Finish names them all.
    for (std::int32_t k = 1; k <= FColumnCount; ++k) FScript->WriteLine(EmptyColumnLine(k));
    FScript->WriteLine(EmptyUnionLine(FUnionName));
}

void TRasmolOutput::ResidueMarked(const TPartInfo& part, const TPlacedResidue& residue)
{
    if (!part.RasMolCanSelect) return;  // a set RasMol cannot select would select the wrong chain
    if (FCifSelection && residue.Residue) {
        FScript->WriteLine(
            MarkedSelectionLine(residue.Column, FCifSelection->Selection(*residue.Residue, residue.Letter)));
        return;
    }
    const char chain = part.ScriptChainId.empty() ? '-' : part.ScriptChainId[0];
    FScript->WriteLine(MarkedLine(residue.Column, residue.Letter, residue.ResidueName, residue.ResidueNumber,
                                  chain, part.ModelNumber));
}

void TRasmolOutput::PartFailed(const TPartInfo& part, const TPartFailureInfo&)
{
    WriteStandardOutputLine("error in " + part.Label);
}

void TRasmolOutput::Finish()
{
    // The union comes after the last part, when the column sets have all their residues.
    for (std::int32_t k = 1; k <= FColumnCount; ++k) FScript->WriteLine(UnionLine(FUnionName, k));
    WriteStandardOutputLine("");
    WriteLines(*FScript, OverviewLines(FUnionName));
    for (std::int32_t k = 1; k <= FColumnCount; ++k) WriteLines(*FScript, ColumnTourLines(k));
    WriteLines(*FScript, FinalViewLines(FUnionName));
    // Closed within the named step, so a failure raised on closing also names the script.
    FScript->Close();
}
