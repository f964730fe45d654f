#pragma once

// The Jmol script (.spt): the RasMol script's sets, overview and tour in Jmol's own notation,
// which names every residue exactly: residue name, number, insertion code ("186^B"), chain and
// model ("/2"). It loads the structure as written in pdb_file (every model when the parts use
// several). Each tour step shows one column's residues as spheres, echoes the column and the
// residues at the window's top left and pauses until "resume" is typed (or the Jmol console's
// resume button); columns without residues are left out of the tour.

#include <string>

#include "outputs/uRecordedRun.h"

class TJmolOutput : public TRecordedRun {
public:
    explicit TJmolOutput(std::string fileName) : FFileName(std::move(fileName)) {}

protected:
    void WriteOutput() override;

private:
    std::string FFileName;
};
