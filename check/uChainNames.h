#pragma once

// Chains named by more than one character (mmCIF of large assemblies): finding them for a part,
// and the RasMol script's limit of one character per chain.

#include <cstdint>
#include <string>

class TChain;
class TProtein;

// The chain of a structure part. For an mmCIF structure a configured value of more than one
// character names the chain with exactly that whole name (case kept); every other value goes
// through the one-character lookup of FindChain. nullptr when no chain matches; a missing
// model raises the structure's bounds error.
TChain* FindPartChain(const TProtein& protein, std::int32_t modelNumber, const std::string& chainId);

// RasMol selects a chain of a PDB file by one character only; every chain of an mmCIF file.
bool RasMolCanSelectChain(const TChain& chain);
