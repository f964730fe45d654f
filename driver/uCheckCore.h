#pragma once

#include <vector>

#include "driver/uCheckEvents.h"

// Runs the configured check (the run variables of uRunConfiguration): loads the structure, the
// scoring and the alignment, aligns each part and reports everything it finds to Outputs, in
// order. A part's failure is reported and the next part goes on; a failure outside the parts
// (alignment file, a malformed structure, an output that cannot write) is raised.
//
// Release says when the structure is freed. A large structure is a hundred thousand small
// blocks, and freeing them one by one costs more than a part's alignment: a process that runs
// one check and ends leaves that to the end of the process.
enum class EStructureRelease { AtRunEnd, AtProcessEnd };
void RunCheckCore(const std::vector<TCheckOutput*>& Outputs,
                  EStructureRelease Release = EStructureRelease::AtRunEnd);

// Hands every event to each output in turn, in the order of the list.
class TOutputList : public TCheckOutput {
public:
    explicit TOutputList(std::vector<TCheckOutput*> Outputs) : FOutputs(std::move(Outputs)) {}
    void RunStarted(const TRunInfo& Run) override;
    void PartStarted(const TPartInfo& Part) override;
    void ResiduePlaced(const TPartInfo& Part, const TPlacedResidue& Residue) override;
    void ResidueMarked(const TPartInfo& Part, const TPlacedResidue& Residue) override;
    void PartFinished(const TPartInfo& Part, const TPartSummary& Summary) override;
    void PartFailed(const TPartInfo& Part, const TPartFailureInfo& Failure) override;
    void RunFinished() override;

private:
    std::vector<TCheckOutput*> FOutputs;
};
