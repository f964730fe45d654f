#include "app/uCheckRun.h"

#include <memory>

#include "alignment/uScoringSystem.h"
#include "app/uConfigurationReader.h"
#include "app/uInputChecks.h"
#include "app/uOutputs.h"
#include "app/uViewerStep.h"
#include "check/uCheckCore.h"
#include "outputs/uDiagnostics.h"
#include "outputs/uRasmolOutput.h"
#include "outputs/uSuperpositionReport.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Terminal.h"

namespace {

// What is worth saying before the run starts: a missing configuration or scoring file, the
// configuration's own problems, and an alignment awaited from a terminal. Gives the scoring setup
// it read, which the run then uses.
TScoringSystem WarnBeforeTheRun(const TRunConfiguration& run, TMessages& messages)
{
    if (!run.ConfigurationFileFound && !run.FindChains.Enabled)
        messages.Warn(NamedFile("configuration file", run.ConfigurationFileName) +
                      " not found; running with every default (no structure, alignment from standard input)");
    for (const std::string& warning : run.Warnings) messages.Warn(warning);
    // Read here for what it says (and to fail before the run on an unreadable file).
    TScoringSystem scoring;
    const std::string scoringWarning = LoadScoringSystem(scoring, run.ScoringFileName);
    if (!scoringWarning.empty()) messages.Warn(scoringWarning);
    if (run.AlignmentFileName.empty() && StandardInputIsTerminal())
        messages.Warn(
            std::string(run.FindChains.Enabled ? "alignment '-'" : "no fasta_file in [check_task]") +
            ": reading the alignment from standard input (end it with Ctrl-D)");
    return scoring;
}

}  // namespace

void CheckRun(const std::string& configurationName, TMessages& messages, TStructureRelease release)
{
    const TRunConfiguration run = ReadRunConfiguration(configurationName);
    messages.SetQuiet(run.Quiet);
    CheckRun(run, messages, release);
}

void CheckRun(const TRunConfiguration& run, TMessages& messages, TStructureRelease release)
{
    // Nothing is written before the outputs are known to be none of the inputs nor each other.
    CheckInputFiles(run, messages);
    const TScoringSystem identity = WarnBeforeTheRun(run, messages);

    TRasmolOutput rasmol;
    // Found by sequence, a part's line is its chain's association line; the part adds only
    // its warnings and errors.
    TMessages partMessages = messages;
    if (run.FindChains.Enabled && !run.Quiet) partMessages.SetThreshold(TMessageKind::Warning);
    TDiagnosticsOutput diagnostics(partMessages);
    std::vector<std::unique_ptr<TCheckOutput>> extra = MakeConfiguredOutputs(run, messages);
    std::vector<TCheckOutput*> outputs{&diagnostics};
    if (run.WriteScript) outputs.insert(outputs.begin(), &rasmol);
    for (const auto& output : extra) outputs.push_back(output.get());
    // The fits once for the run, after the outputs that apply them.
    TSuperpositionReport superpositions(messages);
    if (SuperposesStructureFiles(run)) outputs.push_back(&superpositions);
    RunCheckCore(run, identity, messages, outputs, release);
    // Standard output that failed on the way is reported once every file is in place.
    if (const std::string& failure = rasmol.StandardOutputFailure(); !failure.empty())
        throw Exception(run.ScriptFileName.empty()
                            ? failure
                            : failure + "; the " + NamedFile("script file", run.ScriptFileName) +
                                  " and the other files were written all the same");
    messages.Inform(FilesWrittenText(run));  // before the viewer, which may ask for its executable

    if (run.RunViewer) ShowScriptInViewer(run.ScriptFileName, messages);
}
