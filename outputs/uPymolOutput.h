#pragma once

// The PyMOL script (.pml): loads the structure as written in pdb_file (relative paths hold where
// the configuration's do), defines one selection per column (col1 ...) and the union, shows the
// overview (cartoon, the aligned residues green) and binds the tour to PageDown, PageUp and Home
// (and the command "column K"): each step centres one column's residues, shows them as red
// spheres with labels and names the column and the residues in the window's message. A Python
// block holds the columns' residues and makes the selections and the tour from them.
//
// The whole file is the object "structure". In a file with several models each model that a part
// uses also becomes an object of its own, "model<N>" (N the MODEL number), made from that state,
// and the part's residues are selected there: a model's atoms only. "structure" then stays
// loaded but hidden. Every other structure file a part uses is an object of its own
// (structure2, structure3 ...), superposed onto the first structure through the alignment; the
// fit's RMSD and pair count are said on standard error and printed when the script runs.

#include <string>

#include "check/uMessages.h"
#include "outputs/uRecordedRun.h"

class TPymolOutput : public TRecordedRun {
public:
    // Without messages the fits are printed by the script only.
    explicit TPymolOutput(std::string fileName) : FFileName(std::move(fileName)) {}
    TPymolOutput(std::string fileName, TMessages& messages)
        : FFileName(std::move(fileName)), FMessages(&messages)
    {
    }

protected:
    void WriteOutput() override;

private:
    std::string FFileName;
    TMessages* FMessages = nullptr;
};
