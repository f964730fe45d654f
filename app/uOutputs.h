#pragma once

// The table of the optional outputs: each is one entry, its configuration key, what it is and
// how it is made. The key checking and --help (uConfigurationKeys), the configuration reader, the
// same-file check (uInputChecks), the making of the outputs and the closing line of the run all
// read this table, so a new output is one entry here and its own file in outputs/.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "check/uCheckEvents.h"
#include "check/uMessages.h"
#include "check/uRunConfiguration.h"

struct TOutputKind {
    const char* Key;   // in [check_task], e.g. "pymol_file"
    const char* Help;  // its line in --help
    const char* Role;  // what the file is, in messages: "PyMOL script"
    std::unique_ptr<TCheckOutput> (*Make)(const std::string& fileName, TMessages& messages);
    const char* Option = nullptr;  // its option in the two-file call, e.g. "--pymol"; none: nullptr
    bool Superposes = false;       // it moves every structure file after the first onto the first
    bool ReadsEveryRow = false;    // it reads every row of the alignment, not only the parts' rows
    bool WritesScores = false;     // it writes the column scores
};

// In the order --help lists them, the outputs are made and the run names what it wrote.
std::span<const TOutputKind> OutputKinds();

// The entry of a key (as the table writes it); nullptr for none.
const TOutputKind* OutputKindOf(const std::string& key);
// The entry of a command-line option ("--pymol"); nullptr for none.
const TOutputKind* OutputKindOfOption(const std::string& option);

// The outputs the run asks for, in the order of the table.
// Outputs that say something on standard error say it to messages.
std::vector<std::unique_ptr<TCheckOutput>> MakeConfiguredOutputs(const TRunConfiguration& run,
                                                                 TMessages& messages);

// Whether an output asked for superposes the structure files; the run then says the fits.
bool SuperposesStructureFiles(const TRunConfiguration& run);

// Sets what the outputs asked for need of the run: every row of the alignment kept, not only
// the parts' rows (StoreEveryRow); the column scores, written or coloured by (ScoresAsked),
// which the page then shows too.
void SetWhatTheOutputsNeed(TRunConfiguration& run);

// The last line of a run: every file it wrote, with its kind, or where the script went.
std::string FilesWrittenText(const TRunConfiguration& run);
