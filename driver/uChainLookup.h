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
TChain* FindChain(const TProtein& Protein, std::int32_t ModelNumber, char ChainLetter);

// The chain as the marked lines name it: the identifier of the chain that was aligned, as the
// file writes it ('h' configured for chain 'H' names 'H'). A configured '-' (no chain given) and a
// configured blank stay as configured.
char ScriptChainLetter(char ConfiguredLetter, const TChain& Found);

// Index of the first row whose name equals Label exactly, or -1.
std::int32_t IndexOfRowNamed(const TAlignment& Alignment, const std::string& Label);

// Appends the column ruler: one item per column, letter '.', numbered from 0.
void AddColumnRuler(TAlignment& Alignment);
