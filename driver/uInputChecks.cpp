/*
 * Compares the files a run would write with the files it reads and with each other, and throws at
 * the first clash. The refusals come first and the warnings last, so a warning appears only for a
 * run that is allowed to go on. It works on the configuration variables, which must have been read
 * before, and has to run before any output is opened.
 */
#include "driver/uInputChecks.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/uDiagnostics.h"
#include "driver/uRunConfiguration.h"
#include "platform/Exception.h"
#include "platform/FileIdentity.h"
#include "platform/Paths.h"
#include "platform/StandardStreams.h"
#include "platform/TerminalText.h"

namespace {

// The name is escaped before it is quoted, since it comes from the configuration and ends up in
// messages.
std::string Quoted(const std::string& name)
{
    std::string quoted(1, '\'');  // appending: "'" + a temporary trips GCC 12's -Wrestrict at -O3
    return quoted.append(EscapeForTerminal(name)).append(1, '\'');
}

}  // namespace

void CheckInputFiles()
{
    const std::vector<std::pair<const char*, std::string>> inputs{
        {"structure file", PdbFileName},
        {"alignment file", AlignmentFileName},
        {"run configuration", RunConfigurationFileName()},
        {"scoring setup", ExecutableDirectory() + "matrix.ini"}};
    // Every file the run writes: writing any of them over an input would destroy it, and of
    // two outputs in one file only the last would be left.
    const std::vector<std::pair<const char*, std::string>> outputs{{"script file", ScriptFileName},
                                                                   {"PyMOL script", PymolFileName},
                                                                   {"Jmol script", JmolFileName},
                                                                   {"web page", HtmlFileName},
                                                                   {"residue map", MapFileName}};
    // Always throws, so the loops below go no further than the first clash they find.
    const auto refuse = [](const char* outputRole, const std::string& output, const std::string& what) {
        throw Exception(std::string("The ") + outputRole + " " + Quoted(output) + " is " + what +
                        "; nothing was written");
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [outputRole, output] = outputs[i];
        // An empty name means this output is not written to a file of its own, so there is nothing
        // to compare.
        if (output.empty()) continue;
        for (const auto& [role, name] : inputs)
            if (SameFile(output, name))
                refuse(outputRole, output, std::string("the ") + role + " " + Quoted(name));
        if (AlignmentFileName.empty() && IsFileOfDescriptor(output, 0))
            refuse(outputRole, output, "the file standard input reads the alignment from");
        // Replaced by the output, the file would lose what the run writes to standard output.
        if (IsFileOfDescriptor(output, 1))
            refuse(outputRole, output, "the file standard output is written to");
        // Looking only at earlier outputs compares each pair once: the Jmol script (i = 2) is held
        // against the script file and the PyMOL script.
        for (std::size_t j = 0; j < i; ++j)
            if (SameOutputFile(output, outputs[j].second))
                refuse(outputRole, output,
                       std::string("the same file as the ") + outputs[j].first + " " +
                           Quoted(outputs[j].second));
    }
    // A closed standard output matters here only when no script file is named, because the script
    // then goes there.
    if (ScriptFileName.empty() && StandardStreamWasClosed(1))
        throw Exception(
            "no scr_file in [check_task] and standard output is closed: the script would go nowhere; "
            "nothing was written");
    // A warning and not a refusal: the run still goes ahead and reports the failure for each part.
    if (std::string problem = PathProblem(PdbFileName); !problem.empty())
        Warn("the structure file " + Quoted(PdbFileName) + " " + problem + "; every part fails");
    if (RunViewer && PdbFileName.find(' ') != std::string::npos)
        Warn("the structure file " + Quoted(PdbFileName) +
             " has a blank in its path, which RasMol's load command cannot take");
}
