#pragma once

#include <memory>

#include "check/uCheckEvents.h"
#include "outputs/uRasmolCifSelection.h"
#include "platform/FileIO.h"

// The RasMol script (to the script file, or standard output when none is named) and the
// lines the run writes to standard output: "error in <label>" for each failed part and the
// empty line after the parts.
//
// A script file that cannot be made or written raises EOutputFailure naming it. Standard output
// failing (a reader that left early, a full disk) raises nothing: writing there stops, the run
// goes on so the files are finished, and StandardOutputFailure tells the caller afterwards.
class TRasmolOutput : public TCheckOutput {
public:
    void RunStarted(const TRunInfo& run) override;
    void ResidueMarked(const TPartInfo& part, const TPlacedResidue& residue) override;
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override;
    void RunFinished() override;

    // The first failure to write standard output, "" when none: "script (standard output):
    // <cause>" when the script goes there, otherwise "standard output: <cause>".
    const std::string& StandardOutputFailure() const { return FStandardOutputFailure; }

private:
    // Runs a step of writing the script; a failure is raised naming the script file, or kept
    // as the standard output's failure.
    template <class TStep>
    void OnScript(TStep step);
    void ScriptLine(const std::string& line);
    void ScriptLines(const std::vector<std::string>& lines);
    void StandardOutputLine(const std::string& text);

    std::string FScriptFileName;
    std::unique_ptr<TTextWriter> FScript;
    std::int32_t FColumnCount = 0;
    std::string FUnionName;
    std::string FStandardOutputFailure;
    std::unique_ptr<TRasmolCifSelection> FCifSelection;  // set for an mmCIF structure
};
