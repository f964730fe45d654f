#pragma once

// The command line: a configuration file (or none, colmark.ini), or the two-file call
// `colmark [OPTIONS] STRUCTURE ALIGNMENT`, whose options make the run's configuration.

#include <string>
#include <vector>

#include "check/uRunConfiguration.h"

enum class TCommandLineAction {
    Configuration,  // run the configuration file ConfigurationName
    TwoFile,        // run Run
    Help,
    Version,
    UsageError  // Error says why
};

struct TCommandLine {
    TCommandLineAction Action = TCommandLineAction::Configuration;
    std::string ConfigurationName;
    TRunConfiguration Run;
    std::string Error;
};

// The arguments after the program name. One argument that is not an option names the
// configuration file, none means colmark.ini; options follow the usual conventions (--key=value
// or --key value, "--" ends them, "-" is the standard input).
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The synopsis and the options of the two-file call, for --help and a usage error.
std::string CommandLineSynopsis();
std::string CommandLineOptionsHelp();

// The page a two-file call writes when it is asked for no output: the structure file's name
// without folder and extensions (2hhb.pdb.gz: 2hhb), with ".html", in the current directory.
std::string DefaultPageName(const std::string& structureFileName);
