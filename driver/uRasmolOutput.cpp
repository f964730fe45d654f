#include "driver/uRasmolOutput.h"

#include <vector>

#include "driver/uScriptLines.h"
#include "platform/Exception.h"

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
    try {
        step();
    } catch (const Exception& e) {
        throw Exception(
            (fileName.empty() ? std::string("script (standard output)") : "script file '" + fileName + "'") +
            ": " + e.Message());
    }
}

}  // namespace

void TRasmolOutput::RunStarted(const TRunInfo& Run)
{
    NamingScript(Run.ScriptFileName, [&] { Start(Run); });
}

void TRasmolOutput::RunFinished()
{
    NamingScript(FScriptFileName, [&] { Finish(); });
}

void TRasmolOutput::Start(const TRunInfo& Run)
{
    FScriptFileName = Run.ScriptFileName;
    FColumnCount = Run.ColumnCount;
    FUnionName = Run.UnionName;
    FScript = std::make_unique<TTextWriter>(Run.ScriptFileName);
    if (Run.RunViewer) FScript->WriteLine(LoadLine(Run.PdbFileName));
    for (std::int32_t k = 1; k <= FColumnCount; ++k) FScript->WriteLine(EmptyColumnLine(k));
    FScript->WriteLine(EmptyUnionLine(FUnionName));
}

void TRasmolOutput::ResidueMarked(const TPartInfo& Part, const TPlacedResidue& Residue)
{
    if (!Part.RasMolCanSelect) return;  // a set RasMol cannot select would select the wrong chain
    const char chain = Part.ScriptChainId.empty() ? '-' : Part.ScriptChainId[0];
    FScript->WriteLine(MarkedLine(Residue.Column, Residue.Letter, Residue.ResidueName, Residue.ResidueNumber,
                                  chain, Part.ModelNumber));
}

void TRasmolOutput::PartFailed(const TPartInfo& Part, const TPartFailureInfo&)
{
    WriteStandardOutputLine("error in " + Part.Label);
}

void TRasmolOutput::Finish()
{
    for (std::int32_t k = 1; k <= FColumnCount; ++k) FScript->WriteLine(UnionLine(FUnionName, k));
    WriteStandardOutputLine("");
    WriteLines(*FScript, OverviewLines(FUnionName));
    for (std::int32_t k = 1; k <= FColumnCount; ++k) WriteLines(*FScript, ColumnTourLines(k));
    WriteLines(*FScript, FinalViewLines(FUnionName));
    FScript->Close();
}
