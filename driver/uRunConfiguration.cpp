/*
 * Reads the ini file named by the first argument, or colmark.ini, into global variables that the
 * rest of the driver uses. ReadRunConfiguration resets them all, takes the options from
 * [check_task] and turns each other section into one entry of ChainSpecs, in file order. Doubtful
 * settings do not stop it: they are collected as texts in ConfigurationWarnings for the caller to
 * show. Only a file that is there but cannot be read raises an error.
 */
#include "driver/uRunConfiguration.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "alignment/uAlignmentFormat.h"
#include "driver/uConfigurationKeys.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/NumberConversion.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

// Shared state of the run. A variable added here also needs its line in ResetRunConfiguration, or
// a second read in the same process would start from the old value.
std::string PdbFileName;
std::string AlignmentFileName;
std::string ScriptFileName;
bool RunViewer = false;
bool PdbLenient = false;
std::string PymolFileName;
std::string JmolFileName;
std::string MapFileName;
std::vector<TChainSpec> ChainSpecs;
std::string HtmlFileName;
std::string UnionName = DefaultUnionName;
// True only when union_name held a valid name, even if that name equals the default.
bool UnionNameConfigured = false;
bool Quiet = false;
std::string ConfigurationFileName;
bool ConfigurationFileFound = false;
std::vector<std::string> ConfigurationWarnings;
bool DotIsGap = false;
std::int64_t MaxColumns = DefaultMaxColumns;

namespace {
const char* const TaskSection = "check_task";

// Folds ASCII letters only, byte by byte, so names that differ in the case of an accented letter
// count as different.
bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Unknown keys of every section and repeated section names, in file order.
void CollectConfigurationWarnings(const TIniFile& ini, const std::vector<std::string>& sections)
{
    std::unordered_set<std::string> seen;  // names in lower case: one look-up per section
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string& name = sections[i];
        const bool task = SameText(name, TaskSection);
        // Keys are fetched by position and not by name, so that a repeated section is checked for
        // its own keys and not for those of the first.
        for (const std::string& key : ini.ReadSectionKeys(i)) {
            // Any key outside the table is most likely a typo.
            const bool known = (task && IsConfigurationKey(EKeySection::Task, key)) ||
                               (name != TaskSection && IsConfigurationKey(EKeySection::Part, key));
            // The exact [check_task] accepts task keys only, and [Check_Task] accepts both kinds
            // because it also becomes a part. Any other section accepts part keys only, so quiet=
            // in [chainA] draws this warning.
            if (!known)
                ConfigurationWarnings.push_back("unknown key '" + key + "' in section [" + name + "] of '" +
                                                ConfigurationFileName + "'; it is ignored");
        }
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // insert reports false for a name already in the set, so [A], [a], [A] gives two warnings,
        // one for the second and one for the third.
        const bool repeated = !seen.insert(lower).second;
        if (repeated)
            ConfigurationWarnings.push_back(
                "section [" + name + "] is repeated in '" + ConfigurationFileName +
                "': every section of one name takes the keys of the first; give each part its own name "
                "and name the row with row=");
    }
}

// A configuration that was read but gave no section: nothing in it takes effect.
std::string NoSectionWarning(const TIniFile& ini)
{
    const std::string file = "configuration file '" + ConfigurationFileName + "'";
    const std::string defaults = "; running with every default (no structure, alignment from standard input)";
    // Wide text gets its own message because the remedy differs: the file must be saved in another
    // encoding, not given a section.
    if (!ini.WideEncoding().empty())
        return file + " is " + ini.WideEncoding() + " text, which is not read: save it as UTF-8 or ASCII" +
               defaults;
    return file + " holds no [section] line, so nothing in it is read" + defaults;
}

}  // namespace

std::string WorkingDirectory()
{
    return CurrentDirectory();
}

// Trims bytes up to 32 at both ends, then cuts to MaxLabelLength. With two blanks before "chainA"
// and one after, b is 2 and e is 8, which leaves the 6 letters. A name of blanks only gives an
// empty label.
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
    PdbLenient = false;
    PymolFileName.clear();
    JmolFileName.clear();
    MapFileName.clear();
    ChainSpecs.clear();
    HtmlFileName.clear();
    UnionName = DefaultUnionName;
    UnionNameConfigured = false;
    Quiet = false;
    ConfigurationFileName.clear();
    ConfigurationFileFound = false;
    ConfigurationWarnings.clear();
    DotIsGap = false;
    MaxColumns = DefaultMaxColumns;
}

bool IsValidSetName(const std::string& name)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // Accepts "a_1" but not "1a", as the first character must be a letter. The size is tested
    // before name[0] is read.
    if (name.empty() || name.size() > 31 || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

std::string RunConfigurationFileName()
{
    // The directory and the name are joined without a separator, so WorkingDirectory has to end in
    // one.
    const std::string name = ParamCount() >= 1 ? ParamStr(1) : std::string("colmark.ini");
    return IsAbsolutePath(name) ? name : WorkingDirectory() + name;
}

void ReadRunConfiguration()
{
    // Comes first because ChainSpecs and ConfigurationWarnings are only appended to below; without
    // it a second read would add to the parts of the first.
    ResetRunConfiguration();
    // The name as the user gave it, for messages; the file is opened under its full path.
    ConfigurationFileName = ParamCount() >= 1 ? ParamStr(1) : std::string("colmark.ini");
    const TIniFile ini(RunConfigurationFileName());
    // Only a missing file means every default; one that is there and cannot be read would
    // otherwise run with the defaults too, reading the alignment from standard input.
    if (ini.State() == TIniFile::TState::Unreadable)
        throw Exception("configuration file '" + ConfigurationFileName +
                        "' cannot be read: " + ini.ReadErrorText());
    // False for a missing file, which is no error here: the reads below then leave the defaults in
    // place.
    ConfigurationFileFound = ini.State() == TIniFile::TState::Read;
    Quiet = ini.ReadBool(TaskSection, "quiet", false);

    PdbFileName = ini.ReadString(TaskSection, "pdb_file", "");
    AlignmentFileName = ini.ReadString(TaskSection, "fasta_file", "");
    ScriptFileName = ini.ReadString(TaskSection, "scr_file", "");
    RunViewer = ini.ReadBool(TaskSection, "run", false);
    PdbLenient = ini.ReadBool(TaskSection, "pdb_lenient", false);
    DotIsGap = ini.ReadBool(TaskSection, "dot_is_gap", false);
    const std::string maxColumns = ini.ReadString(TaskSection, "max_columns", "");
    // Text that is not a number becomes 0 and so fails the same test as "0" or "-5". These get the
    // warning and leave the default from the reset, while an absent or empty key keeps the default
    // silently.
    if (StrToIntDef(maxColumns, 0) > 0) {
        MaxColumns = StrToIntDef(maxColumns, 0);
    } else if (!maxColumns.empty()) {
        ConfigurationWarnings.push_back("max_columns '" + maxColumns + "' is not a positive integer; using " +
                                        std::to_string(DefaultMaxColumns));
    }
    PymolFileName = ini.ReadString(TaskSection, "pymol_file", "");
    JmolFileName = ini.ReadString(TaskSection, "jmol_file", "");
    MapFileName = ini.ReadString(TaskSection, "map_file", "");
    HtmlFileName = ini.ReadString(TaskSection, "html_file", "");

    // RasMol 2.7.6 made "align" a command word; this key lets the union set carry another name.
    std::string unionName = ini.ReadString(TaskSection, "union_name", "");
    // An invalid name is reported and dropped, never repaired, so UnionName always holds the
    // default or a name that passed the check.
    if (IsValidSetName(unionName)) {
        UnionName = unionName;
        UnionNameConfigured = true;
    } else if (!unionName.empty()) {
        ConfigurationWarnings.push_back(
            "union_name '" + unionName +
            "' is not a valid set name (a letter, then letters, digits or '_', at "
            "most 31 characters); using '" +
            DefaultUnionName + "'");
    }

    const std::vector<std::string> sections = ini.ReadSections();
    // Tested together with ConfigurationFileFound, since a missing file has no sections either and
    // must not be described as one that was read.
    if (ConfigurationFileFound && sections.empty()) ConfigurationWarnings.push_back(NoSectionWarning(ini));
    CollectConfigurationWarnings(ini, sections);
    for (const std::string& section : sections) {
        if (section == TaskSection) continue;  // exact: another spelling is also a part
        TChainSpec part;
        part.Label = LabelOfSection(section);
        // Left empty when not given; RunCheckCore then takes the label as the row name.
        part.RowName = ini.ReadString(section, "row", "");
        part.ModelNumber = ini.ReadInteger(section, "model", -1);
        std::string chain = ini.ReadString(section, "chain", "-");
        // For chain=AB the letter is 'A' and the identifier "AB". FindPartChain looks up the whole
        // identifier only in an mmCIF structure and otherwise goes by its first character.
        part.ChainLetter = chain.empty() ? '-' : chain[0];  // an empty value means no chain given
        part.ChainId = chain.empty() ? "-" : chain;
        ChainSpecs.push_back(part);
    }
}
