#pragma once

// Every key of the run configuration, each with the one line that --help shows for it. The
// configuration reader warns about any key that is not here, and the README's key tables list
// the same keys (a test compares them): a new key is one more row of this table (an output's key
// one more row of the output table, uOutputs.h).

#include <span>
#include <string>

enum class TKeySection {
    Task,  // [check_task]
    Part   // every other section: one structure part
};

struct TConfigurationKey {
    const char* Name;
    TKeySection Section;
    const char* Value;  // the value's shape in --help, e.g. "FILE", "0|1"
    const char* Help;   // one line
};

std::span<const TConfigurationKey> ConfigurationKeys();

// Whether key (any case) is a key of sections of that kind.
bool IsConfigurationKey(TKeySection section, const std::string& key);

// The key listing of --help: a heading per kind of section, then one line per key.
std::string ConfigurationKeysHelp();
