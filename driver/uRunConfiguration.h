#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One configured structure part: a chain of a model, tied by its label to an alignment row.
struct TChainSpec {
    std::string Label;              // section name, trimmed of codes <= 32, at most 255 characters
    std::int32_t ModelNumber = -1;  // -1: the structure's first model, no model in the script
    char ChainLetter = '-';         // '-': no chain given
};

// Process-wide run variables, written only by ReadRunConfiguration.
extern std::string PdbFileName;
extern std::string AlignmentFileName;
extern std::string ScriptFileName;
extern bool RunViewer;
extern std::vector<TChainSpec> ChainSpecs;
// Name of the union set in the script: "align", or the valid value of key union_name.
extern std::string UnionName;

constexpr const char* DefaultUnionName = "align";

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

// The run configuration's file: the first command-line argument behind the working directory,
// or "colmark.ini" there.
std::string RunConfigurationFileName();

// Reads the run configuration (the first command-line argument behind the working directory,
// or "colmark.ini" there) into the run variables.
void ReadRunConfiguration();

// Resets every run variable to its default (used before reading, and by tests).
void ResetRunConfiguration();
