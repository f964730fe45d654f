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
void MergeAnchorGaps(iTAlignerState& State, const std::string& TextA);
// Adds to element 1 of every pairing the gaps by which the anchor row's runs grew.
void WidenPartnerGaps(iTAlignerState& State);
// Opens the gaps of Info (ascending keys) in the packed Sequence.
void ApplyGapInfo(TSequence& Sequence, const iTGapInfo& Info);
// Gives every row of the alignment, and then NewRow (pairing Count - 1), its final gaps.
void ApplyAlignInfos(TAlignment& Alignment, iTAlignerState& State, std::int32_t Row, TSequence& NewRow);
// TAlignment::AddStructureSequence on a given working state.
void AddStructureSequence(TAlignment& Alignment, iTAlignerState& State,
                          std::unique_ptr<TPdbProteinText>& Sequence, std::int32_t Row);
