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
// fit's RMSD and pair count are printed when the script runs (the run says them on standard
// error, once for every output: uSuperpositionReport).

#include <string>

#include "outputs/uRecordedRun.h"

class TPymolOutput : public TRecordedRun {
public:
    explicit TPymolOutput(std::string fileName) : FFileName(std::move(fileName)) {}

protected:
    void WriteOutput() override;

private:
    std::string FFileName;
};
