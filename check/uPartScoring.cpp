/*
 * Replaces an alignment's scoring for the lifetime of an object: the constructor copies the
 * current scoring before any change, and the destructor writes it back, also during an exception.
 * The alignment must outlive the object.
 */
#include "check/uPartScoring.h"

#include "alignment/uChainAssociation.h"

TScoringFor::TScoringFor(TAlignment& alignment, bool nucleicAcid, const TScoringSystem* nucleicAcidScoring)
    : FAlignment(alignment), FBefore(alignment.Scoring)
{
    if (nucleicAcid && nucleicAcidScoring) alignment.Scoring = *nucleicAcidScoring;
}

TScoringFor::TScoringFor(TAlignment& alignment, const TChain& chain, const TScoringSystem* nucleicAcidScoring)
    : TScoringFor(alignment, nucleicAcidScoring && IsNucleicAcidChain(chain), nucleicAcidScoring)
{
}

TScoringFor::~TScoringFor()
{
    FAlignment.Scoring = FBefore;
}
