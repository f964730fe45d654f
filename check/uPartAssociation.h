#pragma once

// The parts of a run that finds its chains by sequence: every polymer chain of one model goes
// into the alignment row it matches best (uChainAssociation.h), as a part named after the row.

#include <string>
#include <vector>

#include "check/uMessages.h"
#include "check/uRunConfiguration.h"

struct TEveryRow;
struct TScoringSystem;
class TAlignment;
class TProtein;

// Whether row `name` may be taken: every row, or only those the finding names.
bool FindingReadsRow(const TChainFinding& finding, const std::string& name);

// The parts run.FindChains finds in protein for the alignment's rows (everyRow: every row's
// text, gap columns removed), one per associated chain in model order, its label and row the
// row's name. Alignment holds only the column ruler on the way in; the rows the parts name are
// added to it (before the ruler) as the loader would have built them. Every chain's line (row
// found, or its best candidate) goes to messages. Raises when the model, a chain or a row the
// finding names is missing, and when no chain finds a row. NucleicAcidScoring, when given, is the
// scoring nucleic-acid chains are compared by (see uPartScoring.h).
std::vector<TChainSpec> AssociatedParts(const TProtein& protein, TAlignment& alignment,
                                        const TEveryRow& everyRow, const TRunConfiguration& run,
                                        TMessages& messages,
                                        const TScoringSystem* nucleicAcidScoring = nullptr);
