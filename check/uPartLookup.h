#pragma once

#include <cstdint>
#include <string>

#include "check/uCheckEvents.h"
#include "check/uRunConfiguration.h"

class TAlignment;
class TChain;
class TModel;
class TProtein;

// Where a part stands: its model, chain and alignment row, or the first of them that is missing.
struct TPartTarget {
    // Set when something is missing: NoStructure (no model at all), NoModel, NoChain or NoRow.
    bool Found = false;
    TFailureKind Failure = TFailureKind::Other;
    const TModel* Model = nullptr;   // set from NoChain on
    std::int32_t ModelPosition = 0;  // 1-based position of Model in the file; 0 without one
    const TChain* Chain = nullptr;   // set from NoRow on
    std::int32_t Row = -1;           // the alignment row, set when Found
};

// The one lookup of a part. Model -1 means the first model. For an mmCIF structure a chain of
// more than one character names the chain with exactly that whole name (case kept); any other
// value names it by its first character: taken as written first and raised to upper case only
// when no chain has it as written; '-' (no chain given) means the chain whose letter is blank, or
// else the model's first chain. The row is the first row named exactly spec.Row(), never the
// column ruler.
TPartTarget FindPartTarget(const TProtein& protein, const TAlignment& alignment, const TChainSpec& spec);

// The chain as the marked lines name it: the identifier of the chain that was aligned, as the
// file writes it ('h' configured for chain 'H' names 'H'). A configured '-' (no chain given) and a
// configured blank stay as configured.
char ScriptChainLetter(char configuredLetter, const TChain& found);

// Index of the first row whose name equals label exactly, or -1. The column ruler is never found.
std::int32_t IndexOfRowNamed(const TAlignment& alignment, const std::string& label);

// The hint for a row name that is not in the alignment: the row the user most likely meant
// (same name in another case, a Pfam-style "/start-end" suffix, the last field of a
// "db|accession|name" header), or empty.
std::string NearMissRowName(const TAlignment& alignment, const std::string& rowName);
// Whether a row of that name is such a hint for rowName.
bool IsNearMissRowName(const std::string& name, const std::string& rowName);
