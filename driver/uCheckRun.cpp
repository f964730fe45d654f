#include "driver/uCheckRun.h"

#include <memory>

#include "alignment/uScoringSystem.h"
#include "driver/uCheckCore.h"
#include "driver/uDiagnostics.h"
#include "driver/uInputChecks.h"
#include "driver/uOutputs.h"
#include "driver/uRasmolOutput.h"
#include "driver/uRunConfiguration.h"
#include "driver/uViewerStep.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Terminal.h"

namespace {

// What is worth saying before the run starts: a missing configuration or scoring file, the
// configuration's own problems, and an alignment awaited from a terminal.
void WarnBeforeTheRun()
{
    if (!ConfigurationFileFound)
        Warn("configuration file '" + ConfigurationFileName +
             "' not found; running with every default (no structure, alignment from standard input)");
    for (const std::string& warning : ConfigurationWarnings) Warn(EscapeForTerminal(warning));
    // Read here for what it says (and to fail before the run on an unreadable file); the run
    // reads it again into its alignment.
    TScoringSystem scoring;
    const std::string scoringWarning = LoadScoringSystem(scoring, ExecutableDirectory() + "matrix.ini");
    if (!scoringWarning.empty()) Warn(scoringWarning);
    if (AlignmentFileName.empty() && StandardInputIsTerminal())
        Warn("no fasta_file in [check_task]: reading the alignment from standard input (end it with Ctrl-D)");
}

}  // namespace

void CheckRun(TStructureRelease release)
{
    ReadRunConfiguration();
    // Nothing is written before the outputs are known to be none of the inputs nor each other.
    CheckInputFiles();
    WarnBeforeTheRun();

    TRasmolOutput rasmol;
    TDiagnosticsOutput diagnostics;
    std::vector<std::unique_ptr<TCheckOutput>> extra = MakeConfiguredOutputs();
    std::vector<TCheckOutput*> outputs{&rasmol, &diagnostics};
    for (const auto& output : extra) outputs.push_back(output.get());
    RunCheckCore(outputs, release);
    // Standard output that failed on the way is reported once every file is in place.
    if (const std::string& failure = rasmol.StandardOutputFailure(); !failure.empty())
        throw Exception(ScriptFileName.empty() ? failure
                                               : failure + "; the script file '" + ScriptFileName +
                                                     "' and the other files were written all the same");
    ReportFilesWritten();  // before the viewer, which may ask for its executable

    if (RunViewer) ShowScriptInViewer(ScriptFileName);
}
