#pragma once

// How the outputs name a part's chain, model and residues.

#include <cstdint>
#include <string>

#include "check/uCheckEvents.h"

// The chain as the file writes it, blanks dropped: "" for a blank chain.
std::string ChainIdOf(const TPartInfo& part);

// The MODEL number of the part's model (1 for a file without MODEL records).
std::int32_t ModelNumberOf(const TPartInfo& part);

// 1-based position of the part's model in the file (PyMOL's state, Jmol's model index); 1 when
// no model was found.
std::int32_t ModelPositionOf(const TPartInfo& part);

// Number of models in the structure; 1 when it is not known.
std::int32_t ModelCountOf(const TRunInfo& run);

// The residue name as the file writes it, blanks dropped ("  A" -> "A").
std::string ResidueNameOf(const TPlacedResidue& residue);

// A residue for people: name, number, insertion code, then ":chain" unless the chain is blank and
// "/model" when the part names a model, e.g. "GLY186A:E", "LEU43:A/2".
std::string ResidueText(const TPartInfo& part, const TPlacedResidue& residue);

// A residue in messages on standard error: name (blanks dropped), a blank, number and insertion
// code, e.g. "NH2 25", "GLY 186A", so that a name ending in a digit stays apart from the number.
std::string ResidueForMessages(const std::string& name, std::int32_t number, char insertionCode);
