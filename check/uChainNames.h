#pragma once

// The RasMol script's limit of one character per chain (mmCIF of large assemblies name chains by
// more).

class TChain;

// RasMol selects a chain of a PDB file by one character only; every chain of an mmCIF file.
bool RasMolCanSelectChain(const TChain& chain);
