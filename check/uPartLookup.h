#pragma once

#include <cstdint>
#include <string>

class TAlignment;
class TChain;
class TProtein;

// The chain of a structure part: model -1 means the first model, chain '-' means the chain
// whose letter is blank, or else the model's first chain. A letter is taken as written first and
// raised to upper case only when no chain has it as written. nullptr when no chain has the letter;
// a missing model raises the structure's bounds error.
TChain* FindChain(const TProtein& protein, std::int32_t modelNumber, char chainLetter);

// The chain as the marked lines name it: the identifier of the chain that was aligned, as the
// file writes it ('h' configured for chain 'H' names 'H'). A configured '-' (no chain given) and a
// configured blank stay as configured.
char ScriptChainLetter(char configuredLetter, const TChain& found);

// Index of the first row whose name equals label exactly, or -1. The column ruler is never found.
std::int32_t IndexOfRowNamed(const TAlignment& alignment, const std::string& label);

// Appends the column ruler: one item per column, letter '.', numbered from 0.
void AddColumnRuler(TAlignment& alignment);

// The hint for a row name that is not in the alignment: the row the user most likely meant
// (same name in another case, a Pfam-style "/start-end" suffix, the last field of a
// "db|accession|name" header), or empty.
std::string NearMissRowName(const TAlignment& alignment, const std::string& rowName);
// Whether a row of that name is such a hint for rowName.
bool IsNearMissRowName(const std::string& name, const std::string& rowName);
