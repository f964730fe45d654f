#pragma once

// The recorded parts as the column scores and the superposition read them: each finished part's
// residues that the map places on letters of its row, with their CA atoms.

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uNamedRowLoad.h"
#include "outputs/uRecordedRun.h"

// A part's residues on letters of its row, each with its CA atom read now; row is the index into
// the alignment's rows (any value where only the columns count, as for a superposition).
TScoredPart ScoredResidues(const std::string& label, std::int32_t row,
                           const std::vector<TPlacedResidue>& residues);
// The first row of that name, or -1.
std::int32_t RowNamed(const TEveryRow& rows, const std::string& name);
// The finished parts whose row the alignment holds, in part order.
std::vector<TScoredPart> ScoredParts(const TEveryRow& rows, const std::vector<TRecordedPart>& parts);
// The column scores of the finished parts over every row, as the score file has them; without
// conservation its fields stay empty. The conservation is the rows' own, shared by the outputs.
TColumnScores RunColumnScores(const TEveryRow& rows, const std::vector<TRecordedPart>& parts,
                              bool conservation);
