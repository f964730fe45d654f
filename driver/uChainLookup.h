#pragma once

#include <cstdint>
#include <string>

class TAlignment;
class TChain;
class TProtein;

// The chain of a structure part: model -1 means the first model, chain '-' means the chain
// whose letter is blank, or else the model's first chain. nullptr when no chain has the letter;
// a missing model raises the structure's bounds error.
TChain* FindChain(const TProtein& Protein, std::int32_t ModelNumber, char ChainLetter);

// Index of the first row whose name equals Label exactly, or -1.
std::int32_t IndexOfRowNamed(const TAlignment& Alignment, const std::string& Label);

// Appends the column ruler: one item per column, letter '.', numbered from 0.
void AddColumnRuler(TAlignment& Alignment);
