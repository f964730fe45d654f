/*
 * Reads the configuration file into a TRunConfiguration: first the keys of the task section, then
 * one part for each other section. A bad value among those checked here does not stop the run: the
 * field keeps its default and a line is added to Warnings, which the check run reports before it
 * starts. Only a file that is there but cannot be read raises. The name checks and the scoring
 * file's path are shared with the command line, so both ways in follow the same rules.
 */
#include "app/uConfigurationReader.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "alignment/uAlignmentFormat.h"
#include "alignment/uBlosum62.h"
#include "app/uConfigurationKeys.h"
#include "app/uOutputs.h"
#include "check/uMessages.h"
#include "platform/Ascii.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/NumberConversion.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

namespace {
const char* const TaskSection = "check_task";

// Unknown keys of every section and repeated section names, in file order.
void CollectConfigurationWarnings(TRunConfiguration& run, const TIniFile& ini,
                                  const std::vector<std::string>& sections)
{
    std::unordered_set<std::string> seen;  // names in lower case: one look-up per section
    // Goes by index, not by name, so that the keys of a repeated section are looked at too.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string& name = sections[i];
        // Case is ignored here but not in the second half of the test below: [check_task] may hold
        // task keys only, [Check_Task] keys of both kinds, as it also becomes a part, and any
        // other section part keys only.
        const bool task = EqualsIgnoringAsciiCase(name, TaskSection);
        for (const std::string& key : ini.ReadSectionKeys(i)) {
            // Any key outside the table is most likely a typo.
            const bool known = (task && IsConfigurationKey(TKeySection::Task, key)) ||
                               (name != TaskSection && IsConfigurationKey(TKeySection::Part, key));
            if (!known)
                run.Warnings.push_back("unknown key '" + key + "' in section [" + name + "] of " +
                                       Quoted(run.ConfigurationFileName) + "; it is ignored");
        }
        // insert reports false for a name already there; in lower case [A] and [a] count as the
        // same section.
        const bool repeated = !seen.insert(ToLowerAscii(name)).second;
        if (repeated)
            run.Warnings.push_back(
                "section [" + name + "] is repeated in " + Quoted(run.ConfigurationFileName) +
                ": every section of one name takes the keys of the first; give each part its own name "
                "and name the row with row=");
    }
}

// A configuration that was read but gave no section: nothing in it takes effect.
std::string NoSectionWarning(const TRunConfiguration& run, const TIniFile& ini)
{
    const std::string file = NamedFile("configuration file", run.ConfigurationFileName);
    const std::string defaults = "; running with every default (no structure, alignment from standard input)";
    // Tested first, because such a file may well hold section lines that were simply not
    // recognized.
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

std::string ScoringFileBesideExecutable()
{
    // The file name is appended directly, so the directory must come with its trailing separator.
    return ExecutableDirectory() + "matrix.ini";
}

// Trims blanks and control characters at both ends, then cuts to MaxLabelLength bytes: "  A1 "
// gives "A1", and a name of blanks alone gives an empty label. The casts keep bytes above 127, as
// in UTF-8 text, from being negative and so trimmed as blanks.
std::string LabelOfSection(const std::string& sectionName)
{
    std::size_t b = 0, e = sectionName.size();
    while (b < e && static_cast<unsigned char>(sectionName[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(sectionName[e - 1]) <= 32) --e;
    return sectionName.substr(b, std::min(e - b, MaxLabelLength));
}

// Takes 1 to 31 ASCII letters, digits and underscores with a letter first: "set_1" passes, "1set"
// and "my-set" do not. The ranges are spelled out so that the locale has no say.
bool IsValidSetName(const std::string& name)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || name.size() > 31 || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

// Lower case only: "IRMSD" is refused.
bool IsColorByName(const std::string& name)
{
    return name == "apdb" || name == "irmsd" || name == "conservation";
}

std::string ConfigurationPathOf(const std::string& name)
{
    // A relative name is joined without adding a separator, so WorkingDirectory must end in one.
    return IsAbsolutePath(name) ? name : WorkingDirectory() + name;
}

std::string ConfigurationNameOfCommandLine()
{
    return ParamCount() >= 1 ? ParamStr(1) : std::string("colmark.ini");
}

TRunConfiguration ReadRunConfiguration(const std::string& name)
{
    TRunConfiguration run;
    run.ConfigurationFileName = name;
    // The path is what gets opened; messages keep using the name as the user gave it.
    run.ConfigurationPath = ConfigurationPathOf(name);
    run.ScoringFileName = ScoringFileBesideExecutable();
    const TIniFile ini(run.ConfigurationPath);
    // Only a missing file means every default; one that is there and cannot be read would
    // otherwise run with the defaults too, reading the alignment from standard input.
    if (ini.State() == TIniFile::TState::Unreadable)
        throw Exception(NamedFile("configuration file", name) + " cannot be read: " + ini.ReadErrorText());
    // A missing file is no error here: the run goes on with this flag false, and the check run
    // warns about it.
    run.ConfigurationFileFound = ini.State() == TIniFile::TState::Read;
    run.Quiet = ini.ReadBool(TaskSection, "quiet", false);

    run.PdbFileName = ini.ReadString(TaskSection, "pdb_file", "");
    run.AlignmentFileName = ini.ReadString(TaskSection, "fasta_file", "");
    run.ScriptFileName = ini.ReadString(TaskSection, "scr_file", "");
    run.RunViewer = ini.ReadBool(TaskSection, "run", false);
    run.PdbLenient = ini.ReadBool(TaskSection, "pdb_lenient", false);
    run.DotIsGap = ini.ReadBool(TaskSection, "dot_is_gap", false);
    // Read as text so that a wrong value can be quoted. "abc", "0" and "-5" all fail the test for
    // a positive number and get the warning; an absent or empty value is silent.
    const std::string maxColumns = ini.ReadString(TaskSection, "max_columns", "");
    if (StrToIntDef(maxColumns, 0) > 0) {
        run.MaxColumns = StrToIntDef(maxColumns, 0);
    } else if (!maxColumns.empty()) {
        run.Warnings.push_back("max_columns '" + maxColumns + "' is not a positive integer; using " +
                               std::to_string(DefaultMaxColumns));
    }
    const std::string scoring = ini.ReadString(TaskSection, "scoring", "");
    if (IsScoringName(scoring)) {
        run.ScoringName = scoring;
    } else if (!scoring.empty()) {
        run.Warnings.push_back("scoring '" + scoring + "' is neither identity nor blosum62; using identity");
    }
    // Outputs are collected in the order of the table, whatever the order of the keys in the file,
    // as for a two-file call.
    for (const TOutputKind& kind : OutputKinds()) {
        std::string fileName = ini.ReadString(TaskSection, kind.Key, "");
        if (!fileName.empty()) run.Outputs.push_back({kind.Key, std::move(fileName)});
    }
    const std::string colorBy = ini.ReadString(TaskSection, "color_by", "");
    if (IsColorByName(colorBy))
        run.ColorBy = colorBy;
    else if (!colorBy.empty())
        run.Warnings.push_back("color_by '" + colorBy + "' is none of " + ColorByChoices + "; ignored");
    // Comes after both Outputs and ColorBy are set, since it is handed the run as it stands.
    SetWhatTheOutputsNeed(run);

    // RasMol 2.7.6 made "align" a command word; this key lets the union set carry another name.
    std::string unionName = ini.ReadString(TaskSection, "union_name", "");
    if (IsValidSetName(unionName)) {
        run.UnionName = unionName;
        // Records that the name was chosen, which the name alone cannot show: union_name=align
        // sets it too.
        run.UnionNameConfigured = true;
    } else if (!unionName.empty()) {
        run.Warnings.push_back("union_name '" + unionName + "' is not a valid set name (" + SetNameRule +
                               "); using '" + DefaultUnionName + "'");
    }

    const std::vector<std::string> sections = ini.ReadSections();
    // Only for a file that was read; a missing one has its own warning in the check run.
    if (run.ConfigurationFileFound && sections.empty()) run.Warnings.push_back(NoSectionWarning(run, ini));
    CollectConfigurationWarnings(run, ini, sections);
    for (const std::string& section : sections) {
        if (section == TaskSection) continue;  // exact: another spelling is also a part
        // Absent keys leave markers, not final values: an empty row name, model -1, chain "-" and
        // an empty structure file. The defaults they stand for are those in the key table, such as
        // the section's name for the row.
        TChainSpec part;
        part.Label = LabelOfSection(section);
        part.RowName = ini.ReadString(section, "row", "");
        part.ModelNumber = ini.ReadInteger(section, "model", -1);
        const std::string chain = ini.ReadString(section, "chain", "-");
        part.Chain = chain.empty() ? "-" : chain;  // an empty value means no chain given
        part.PdbFileName = ini.ReadString(section, "pdb_file", "");
        run.Parts.push_back(part);
    }
    return run;
}
