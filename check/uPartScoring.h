#pragma once

// The scoring a chain is aligned by. A run may align its protein chains with BLOSUM62; that is
// a protein matrix, so a nucleic-acid chain keeps the identity scoring of the scoring file.

#include "alignment/uScoringSystem.h"
#include "alignment/uSequences.h"

class TChain;

// While it lives, alignment's scoring is nucleicAcidScoring when that is given and chain is
// nucleic acid; else it is left as it is. The scoring before is put back at the end.
class TScoringFor {
public:
    TScoringFor(TAlignment& alignment, const TChain& chain, const TScoringSystem* nucleicAcidScoring);
    // For a chain already known to be nucleic acid (nucleicAcid) or not.
    TScoringFor(TAlignment& alignment, bool nucleicAcid, const TScoringSystem* nucleicAcidScoring);
    ~TScoringFor();
    TScoringFor(const TScoringFor&) = delete;
    TScoringFor& operator=(const TScoringFor&) = delete;

private:
    TAlignment& FAlignment;
    TScoringSystem FBefore;
};
