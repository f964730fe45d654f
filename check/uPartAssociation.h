#pragma once

// The parts of a run that finds its chains by sequence: every polymer chain of one model goes
// into the alignment row it matches best (uChainAssociation.h), as a part named after the row.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uChainAssociation.h"
#include "check/uMessages.h"
#include "check/uRunConfiguration.h"

class TProtein;

// Whether row `name` may be taken: every row, or only those the finding names.
bool FindingReadsRow(const TChainFinding& finding, const std::string& name);

// The parts run.FindChains finds in protein for the alignment's rows, in two steps around the
// alignment's reading, so that the rows go through the chains' prefilter as they are read
// (uChainAssociation.h: TAssociationScan). Made before the reading (everyRow: where the reading
// keeps every row's text, or nullptr), it gives the watcher the reading hands every record to.
class TPartFinder {
public:
    TPartFinder(const TProtein& protein, const TRunConfiguration& run,
                const TAlignmentReadOptions& readOptions, const TEveryRow* everyRow);
    ~TPartFinder();
    TPartFinder(const TPartFinder&) = delete;
    TPartFinder& operator=(const TPartFinder&) = delete;

    // nullptr when the model the finding names is missing (Parts raises it).
    TRecordWatcher* Watcher();

    // After the reading: the parts, one per associated chain in model order, its label and row
    // the row's name. Alignment holds only the column ruler on the way in; the rows the parts
    // name are added to it (before the ruler) as the loader would have built them. Every
    // chain's line (row found, or its best candidate) goes to messages. Raises when the model,
    // a chain or a row the finding names is missing, and when no chain finds a row.
    // NucleicAcidScoring, when given, is the scoring nucleic-acid chains are compared by (see
    // uPartScoring.h).
    std::vector<TChainSpec> Parts(TAlignment& alignment, TMessages& messages,
                                  const TScoringSystem* nucleicAcidScoring = nullptr);

private:
    const TRunConfiguration& FRun;
    std::string FStructureFile;
    std::exception_ptr FModelError, FChainError;  // raised by Parts, in this order around the rows
    std::unique_ptr<TAssociationScan> FScan;
};
