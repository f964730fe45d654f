#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One configured structure part: a chain of a model, tied by its label to an alignment row.
struct TChainSpec {
    std::string Label;              // section name, trimmed of codes <= 32, at most 255 characters
    std::string RowName;            // the alignment row (key row); empty: the row named as the label
    std::int32_t ModelNumber = -1;  // -1: the structure's first model, no model in the script
    char ChainLetter = '-';         // '-': no chain given
    std::string ChainId = "-";      // the whole configured value, case kept; "-": no chain given
};

// Process-wide run variables, written only by ReadRunConfiguration.
extern std::string PdbFileName;
extern std::string AlignmentFileName;
extern std::string ScriptFileName;
extern bool RunViewer;
// Key pdb_lenient: malformed structure fields that the check never uses read as 0.
extern bool PdbLenient;
// The optional viewing outputs; empty when not asked for. Taken as written, like scr_file.
extern std::string PymolFileName;
extern std::string JmolFileName;
extern std::string MapFileName;
extern std::vector<TChainSpec> ChainSpecs;
// The web page to write (key html_file); empty: none.
extern std::string HtmlFileName;
// Name of the union set in the script: "align", or the valid value of key union_name.
extern std::string UnionName;
// Whether union_name gave that name (a valid value; "align" too).
extern bool UnionNameConfigured;
// Key dot_is_gap: the alignment is aligned FASTA in which '.' marks a gap (A2M).
extern bool DotIsGap;
// Key max_columns: the widest alignment the run reads (DefaultMaxColumns unless raised).
extern std::int64_t MaxColumns;

constexpr const char* DefaultUnionName = "align";
// quiet=1: no summaries and no warnings on standard error (errors are still written).
extern bool Quiet;
// The configuration file as the user named it (argument or "colmark.ini"), and whether it was
// read (false: there is no such file).
extern std::string ConfigurationFileName;
extern bool ConfigurationFileFound;
// What the configuration itself gives reason to warn about, in file order (without prefix).
extern std::vector<std::string> ConfigurationWarnings;

// A RasMol set name we accept for union_name: a letter, then letters, digits and '_',
// at most 31 characters.
bool IsValidSetName(const std::string& name);

// Maximum length of a label.
constexpr std::size_t MaxLabelLength = 255;

// The current directory, ending with a path separator.
std::string WorkingDirectory();

// The label for a section name: blanks and control characters (codes <= 32) removed at both
// ends, then cut to MaxLabelLength characters.
std::string LabelOfSection(const std::string& sectionName);

// The run configuration's file: the first command-line argument, or "colmark.ini". An absolute
// path is taken as it is; any other name is placed behind the working directory.
std::string RunConfigurationFileName();

// Reads the run configuration (RunConfigurationFileName) into the run variables. A missing file
// gives every default; a file that is there but cannot be read raises Exception naming it and
// the cause.
void ReadRunConfiguration();

// Resets every run variable to its default (used before reading, and by tests).
void ResetRunConfiguration();
