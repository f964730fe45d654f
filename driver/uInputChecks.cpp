/*
 * Compares the configured output files with the run's inputs and stops the run on the first pair
 * that is one file. It relies on the configuration having been read, and must run before an output
 * is opened, or its promise that nothing was written would not hold. Problems with the structure
 * path only give warnings.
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
#include "platform/TerminalText.h"

namespace {

// Escaped because the name goes into messages for a terminal.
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
    // Every file the run writes: writing any of them over an input would destroy it.
    const std::vector<std::pair<const char*, std::string>> outputs{{"script file", ScriptFileName},
                                                                   {"PyMOL script", PymolFileName},
                                                                   {"Jmol script", JmolFileName},
                                                                   {"web page", HtmlFileName},
                                                                   {"residue map", MapFileName}};
    for (const auto& [outputRole, output] : outputs) {
        // An empty name means that this output is not wanted.
        if (output.empty()) continue;
        for (const auto& [role, name] : inputs)
            if (SameFile(output, name))
                throw Exception(std::string("The ") + outputRole + " " + Quoted(output) + " is the " + role +
                                " " + Quoted(name) + "; nothing was written");
    }
    // Only a warning, since each part then reports its own failure.
    if (std::string problem = PathProblem(PdbFileName); !problem.empty())
        Warn("the structure file " + Quoted(PdbFileName) + " " + problem + "; every part fails");
    // The blank matters only to the viewer, so runs without it are not bothered.
    if (RunViewer && PdbFileName.find(' ') != std::string::npos)
        Warn("the structure file " + Quoted(PdbFileName) +
             " has a blank in its path, which RasMol's load command cannot take");
}
