#pragma once

// The recorded parts as the column scores and the superposition read them: each finished part's
// residues that the map places on letters of its row, with their CA atoms.

#include <cstdint>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uNamedRowLoad.h"
#include "outputs/uRecordedRun.h"

// One part's residues on letters of its row; row is the index into the alignment's rows.
TScoredPart ScoredPartOf(const TRecordedPart& part, std::int32_t row);
// The finished parts whose row the alignment holds, in part order.
std::vector<TScoredPart> ScoredParts(const TEveryRow& rows, const std::vector<TRecordedPart>& parts);
