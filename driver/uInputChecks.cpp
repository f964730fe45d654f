#include "driver/uInputChecks.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/uRunConfiguration.h"
#include "platform/Exception.h"
#include "platform/FileIdentity.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

namespace {

std::string Quoted(const std::string& name)
{
    return "'" + EscapeForTerminal(name) + "'";
}

void Warn(const std::string& text)
{
    std::fprintf(stderr, "colmark: warning: %s\n", text.c_str());
}

}  // namespace

void CheckInputFiles()
{
    if (!ScriptFileName.empty()) {
        const std::vector<std::pair<const char*, std::string>> inputs{
            {"structure file", PdbFileName},
            {"alignment file", AlignmentFileName},
            {"run configuration", RunConfigurationFileName()},
            {"scoring setup", ExecutableDirectory() + "matrix.ini"}};
        for (const auto& [role, name] : inputs)
            if (SameFile(ScriptFileName, name))
                throw Exception("The script file " + Quoted(ScriptFileName) + " is the " + role + " " +
                                Quoted(name) + "; nothing was written");
    }
    if (std::string problem = PathProblem(PdbFileName); !problem.empty())
        Warn("the structure file " + Quoted(PdbFileName) + " " + problem + "; every part fails");
    if (RunViewer && PdbFileName.find(' ') != std::string::npos)
        Warn("the structure file " + Quoted(PdbFileName) +
             " has a blank in its path, which RasMol's load command cannot take");
}
