#include "driver/uRunConfiguration.h"

#include "platform/CommandLine.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <algorithm>

std::string PdbFileName;
std::string AlignmentFileName;
std::string ScriptFileName;
bool RunViewer = false;
std::vector<TChainSpec> ChainSpecs;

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
}

void ReadRunConfiguration()
{
    ResetRunConfiguration();
    // The argument is always taken relative to the current directory, even a full path.
    std::string fileName = WorkingDirectory() + (ParamCount() >= 1 ? ParamStr(1) : std::string("colmark.ini"));
    TIniFile ini(fileName);

    PdbFileName = ini.ReadString(TaskSection, "pdb_file", "");
    AlignmentFileName = ini.ReadString(TaskSection, "fasta_file", "");
    ScriptFileName = ini.ReadString(TaskSection, "scr_file", "");
    RunViewer = ini.ReadBool(TaskSection, "run", false);

    for (const std::string& section : ini.ReadSections()) {
        if (section == TaskSection) continue;  // exact: another spelling is also a part
        TChainSpec spec;
        spec.Label = LabelOfSection(section);
        spec.ModelNumber = ini.ReadInteger(section, "model", -1);
        std::string chain = ini.ReadString(section, "chain", "-");
        spec.ChainLetter = chain.empty() ? '-' : chain[0];  // an empty value means no chain given
        ChainSpecs.push_back(spec);
    }
}
