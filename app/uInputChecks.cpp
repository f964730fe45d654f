/*
 * Gathers the names of the run's inputs and outputs into two lists, then compares them pair by
 * pair before a run may write. A clash between files ends the check with an exception, while a
 * doubtful structure path only adds a warning and lets the run go on. The refusals come first, so
 * a run that is refused gives none of these warnings. The outputs are looked up in the same table
 * that later makes them, so a new kind of output is checked without a change here.
 */
#include "app/uInputChecks.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/uOutputs.h"
#include "platform/Exception.h"
#include "platform/FileIdentity.h"
#include "platform/Paths.h"
#include "platform/StandardStreams.h"

namespace {

}  // namespace

void CheckInputFiles(const TRunConfiguration& run, TMessages& messages)
{
    // The first of each pair is the role that a refusal puts before the file name, so it must read
    // well after "the".
    std::vector<std::pair<const char*, std::string>> inputs{{"structure file", run.PdbFileName},
                                                            {"alignment file", run.AlignmentFileName},
                                                            {"run configuration", run.ConfigurationPath},
                                                            {"scoring setup", run.ScoringFileName}};
    for (const TChainSpec& part : run.Parts)
        if (!part.PdbFileName.empty()) inputs.emplace_back("structure file", part.PdbFileName);
    // Every file the run writes: writing any of them over an input would destroy it, and of
    // two outputs in one file only the last would be left.
    std::vector<std::pair<const char*, std::string>> outputs{{"script file", run.ScriptFileName}};
    // A key without an entry in the table is left out, as it is when the outputs are made.
    for (const TOutputRequest& output : run.Outputs)
        if (const TOutputKind* kind = OutputKindOf(output.Key))
            outputs.emplace_back(kind->Role, output.FileName);
    // Throws at once, so only the first clash found is reported. Its "nothing was written" holds
    // only while this check runs before the outputs are made.
    const auto refuse = [](const char* outputRole, const std::string& output, const std::string& what) {
        throw Exception(NamedFile(std::string("The ") + outputRole, output) + " is " + what +
                        "; nothing was written");
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [outputRole, output] = outputs[i];
        // An empty script name means there is no script file to compare; the case of standard
        // output is dealt with after the loop.
        if (output.empty()) continue;
        for (const auto& [role, name] : inputs)
            if (SameFile(output, name))
                refuse(outputRole, output, NamedFile(std::string("the ") + role, name));
        // With no alignment file name the alignment comes from descriptor 0, which a shell may
        // have redirected from a file that the input list cannot name.
        if (run.AlignmentFileName.empty() && IsFileOfDescriptor(output, 0))
            refuse(outputRole, output, "the file standard input reads the alignment from");
        // Replaced by the output, the file would lose what the run writes to standard output.
        if (IsFileOfDescriptor(output, 1))
            refuse(outputRole, output, "the file standard output is written to");
        // Looking only at earlier outputs compares each pair once and never an output with itself:
        // the third is held against the first and second, and the message blames the later one.
        for (std::size_t j = 0; j < i; ++j)
            if (SameOutputFile(output, outputs[j].second))
                refuse(outputRole, output,
                       NamedFile(std::string("the same file as the ") + outputs[j].first, outputs[j].second));
    }
    if (run.WriteScript && run.ScriptFileName.empty() && StandardStreamWasClosed(1))
        throw Exception(std::string(run.FindChains.Enabled ? "--script -" : "no scr_file in [check_task]") +
                        " and standard output is closed: the script would go nowhere; nothing was written");
    // An empty answer from PathProblem means nothing to report.
    if (std::string problem = PathProblem(run.PdbFileName); !problem.empty())
        messages.Warn(NamedFile("the structure file", run.PdbFileName) + " " + problem +
                      "; every part fails");
    std::vector<std::string> partFiles;  // each named once
    for (const TChainSpec& part : run.Parts) {
        const std::string& file = part.PdbFileName;
        // A part without a file of its own, or with the run's file, is covered by the warning
        // above. Names are compared as text, so two spellings of one file would count as two.
        if (file.empty() || file == run.PdbFileName) continue;
        if (std::find(partFiles.begin(), partFiles.end(), file) != partFiles.end()) continue;
        partFiles.push_back(file);
        if (std::string problem = PathProblem(file); !problem.empty())
            messages.Warn(NamedFile("the structure file", file) + " " + problem + "; its parts fail");
    }
    if (run.RunViewer && run.PdbFileName.find(' ') != std::string::npos)
        messages.Warn(NamedFile("the structure file", run.PdbFileName) +
                      " has a blank in its path, which RasMol's load command cannot take");
}
