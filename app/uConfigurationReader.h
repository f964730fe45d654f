#pragma once

#include <string>

#include "check/uRunConfiguration.h"

// A RasMol set name we accept for union_name, and the rule as the messages state it.
bool IsValidSetName(const std::string& name);
constexpr const char* SetNameRule = "a letter, then letters, digits or '_', at most 31 characters";

// A score the scripts can colour by (color_by): apdb, irmsd or conservation; the choices as
// the messages list them, and the line of --help.
bool IsColorByName(const std::string& name);
constexpr const char* ColorByChoices = "apdb, irmsd, conservation";
constexpr const char* ColorByHelp = "apdb, irmsd or conservation: PyMOL, Jmol colour by it";

// Maximum length of a label.
constexpr std::size_t MaxLabelLength = 255;

// The current directory, ending with a path separator.
std::string WorkingDirectory();

// The scoring file every run reads: matrix.ini beside the executable.
std::string ScoringFileBesideExecutable();

// The label for a section name: blanks and control characters (codes <= 32) removed at both
// ends, then cut to MaxLabelLength characters.
std::string LabelOfSection(const std::string& sectionName);

// The configuration file of a name as the user gave it: an absolute path is taken as it is; any
// other name is placed behind the working directory.
std::string ConfigurationPathOf(const std::string& name);

// The configuration name of the command line: its first argument, or "colmark.ini".
std::string ConfigurationNameOfCommandLine();

// Reads the run configuration of that name. A missing file gives every default; a file that is
// there but cannot be read raises Exception naming it and the cause.
TRunConfiguration ReadRunConfiguration(const std::string& name);
