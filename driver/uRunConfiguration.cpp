#include "driver/uRunConfiguration.h"

#include <algorithm>
#include <cstdio>

#include "platform/CommandLine.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

std::string PdbFileName;
std::string AlignmentFileName;
std::string ScriptFileName;
bool RunViewer = false;
std::vector<TChainSpec> ChainSpecs;
std::string UnionName = DefaultUnionName;

namespace {
const char* const TaskSection = "check_task";
}

std::string WorkingDirectory()
{
    return CurrentDirectory();
}

std::string LabelOfSection(const std::string& sectionName)
{
    std::size_t b = 0, e = sectionName.size();
    while (b < e && static_cast<unsigned char>(sectionName[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(sectionName[e - 1]) <= 32) --e;
    return sectionName.substr(b, std::min(e - b, MaxLabelLength));
}

void ResetRunConfiguration()
{
    PdbFileName.clear();
    AlignmentFileName.clear();
    ScriptFileName.clear();
    RunViewer = false;
    ChainSpecs.clear();
    UnionName = DefaultUnionName;
}

bool IsValidSetName(const std::string& name)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || name.size() > 31 || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

std::string RunConfigurationFileName()
{
    // The argument is always taken relative to the current directory, even a full path.
    return WorkingDirectory() + (ParamCount() >= 1 ? ParamStr(1) : std::string("colmark.ini"));
}

void ReadRunConfiguration()
{
    ResetRunConfiguration();
    TIniFile ini(RunConfigurationFileName());

    PdbFileName = ini.ReadString(TaskSection, "pdb_file", "");
    AlignmentFileName = ini.ReadString(TaskSection, "fasta_file", "");
    ScriptFileName = ini.ReadString(TaskSection, "scr_file", "");
    RunViewer = ini.ReadBool(TaskSection, "run", false);

    // RasMol 2.7.6 made "align" a command word; this key lets the union set carry another name.
    std::string unionName = ini.ReadString(TaskSection, "union_name", "");
    if (IsValidSetName(unionName)) {
        UnionName = unionName;
    } else if (!unionName.empty()) {
        std::fprintf(stderr,
                     "colmark: warning: union_name '%s' is not a valid set name (a letter, then letters, "
                     "digits or '_', at most 31 characters); using '%s'\n",
                     EscapeForTerminal(unionName).c_str(), DefaultUnionName);
    }

    for (const std::string& section : ini.ReadSections()) {
        if (section == TaskSection) continue;  // exact: another spelling is also a part
        TChainSpec part;
        part.Label = LabelOfSection(section);
        part.ModelNumber = ini.ReadInteger(section, "model", -1);
        std::string chain = ini.ReadString(section, "chain", "-");
        part.ChainLetter = chain.empty() ? '-' : chain[0];  // an empty value means no chain given
        ChainSpecs.push_back(part);
    }
}
