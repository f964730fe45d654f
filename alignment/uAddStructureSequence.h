#pragma once

// Adding a structure sequence to the alignment: the pairwise result against the anchor row
// decides the gaps of every row, which are merged and applied through gap lists.

#include <cstdint>
#include <memory>
#include <string>

#include "alignment/uPairwiseAligner.h"
#include "alignment/uSequences.h"

// Fills AnchorGaps with the anchor row's final gaps: per key the largest count among
// element 0 of the pairings in use. Ascending keys, no entry with 0 gaps.
void MergeAnchorGaps(iTAlignerState& state, const std::string& textA);
// Adds to element 1 of every pairing the gaps by which the anchor row's runs grew.
void WidenPartnerGaps(iTAlignerState& state);
// Opens the gaps of info (ascending keys) in the packed sequence.
void ApplyGapInfo(TSequence& sequence, const iTGapInfo& info);
// Gives every row of the alignment, and then newRow (pairing Count - 1), its final gaps.
void ApplyAlignInfos(TAlignment& alignment, iTAlignerState& state, std::int32_t row, TSequence& newRow);
// TAlignment::AddStructureSequence on a given working state.
void AddStructureSequence(TAlignment& alignment, iTAlignerState& state,
                          std::unique_ptr<TPdbProteinText>& sequence, std::int32_t row);
