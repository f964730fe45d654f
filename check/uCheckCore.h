#pragma once

#include <memory>
#include <vector>

#include "alignment/uAlignmentFormat.h"
#include "alignment/uScoringSystem.h"
#include "check/uCheckEvents.h"
#include "check/uMessages.h"
#include "check/uRunConfiguration.h"
#include "structure/uPDBStructure.h"

class TPartFinder;

// Runs the check of run: loads the structure and the alignment, aligns each part and reports
// everything it finds to outputs, in order. A part's failure is reported and the next part goes
// on; a failure outside the parts (alignment file, a malformed structure) is raised, as is an
// output that cannot write (EOutputFailure), also while a part is handled. Identity is the
// scoring setup of run's ScoringFileName (LoadScoringSystem), which the caller reads once and
// whose warning it reports.
//
// Release says when the structure is freed. A large structure is a hundred thousand small
// blocks, and freeing them one by one costs more than a part's alignment: a process that runs
// one check and ends leaves that to the end of the process.
// Warnings of the loading (a lenient structure read) go to messages.
enum class TStructureRelease { AtRunEnd, AtProcessEnd };
void RunCheckCore(const TRunConfiguration& run, const TScoringSystem& identity, TMessages& messages,
                  const std::vector<TCheckOutput*>& outputs,
                  TStructureRelease release = TStructureRelease::AtRunEnd);

// The steps of RunCheckCore, for a caller that keeps inputs loaded across runs (the batch: one
// alignment for every structure of its parts). The structure and the alignment are loaded as
// RunCheckCore loads them (the alignment with the rows run's parts name), raising the same
// messages; RunCheckParts reports run's parts on them, from RunStarted to RunFinished.
// LoadPartStructures reads each structure file the parts name (pdb_file) other than the run's,
// once; RunCheckParts finds a part's structure among protein and own. With everyRow, the
// alignment's every row is kept there too and handed to the outputs (StoreEveryRow).
using TPartStructures = std::vector<std::unique_ptr<TProtein>>;
void LoadCheckStructure(const TRunConfiguration& run, TProtein& protein, TMessages& messages);
void LoadPartStructures(const TRunConfiguration& run, const TProtein& protein, TPartStructures& own,
                        TMessages& messages);
// LoadCheckAlignment gives the alignment the scoring run names, from identity (matrix.ini's),
// which RunCheckParts keeps for nucleic-acid chains when run asks for another scoring.
// Finding chains by sequence (run.FindChains) takes a finder made before the alignment's reading
// (uPartAssociation.h), handed to both steps.
TAlignmentReadOptions AlignmentReadOptions(const TRunConfiguration& run);
void LoadCheckAlignment(const TRunConfiguration& run, const TScoringSystem& identity, TAlignment& alignment,
                        TEveryRow* everyRow = nullptr, TPartFinder* finder = nullptr);
void RunCheckParts(const TRunConfiguration& run, const TProtein& protein, TAlignment& alignment,
                   const TScoringSystem& identity, TMessages& messages,
                   const std::vector<TCheckOutput*>& outputs, const TPartStructures& own = {},
                   const TEveryRow* everyRow = nullptr, TPartFinder* finder = nullptr);

// Hands every event to each output in turn, in the order of the list.
class TOutputList : public TCheckOutput {
public:
    explicit TOutputList(std::vector<TCheckOutput*> outputs) : FOutputs(std::move(outputs)) {}
    void RunStarted(const TRunInfo& run) override;
    void PartStarted(const TPartInfo& part) override;
    void ResiduePlaced(const TPartInfo& part, const TPlacedResidue& residue) override;
    void ResidueMarked(const TPartInfo& part, const TPlacedResidue& residue) override;
    void PartFinished(const TPartInfo& part, const TPartSummary& summary) override;
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override;
    void RunFinished() override;

private:
    std::vector<TCheckOutput*> FOutputs;
};
