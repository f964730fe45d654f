#pragma once

// The Jmol script (.spt): the RasMol script's sets, overview and tour in Jmol's own notation,
// which names every residue exactly: residue name, number, insertion code ("186^B"), chain and
// model ("/2"). It loads the structure as written in pdb_file (every model when the parts use
// several). Each tour step shows one column's residues as spheres, echoes the column and the
// residues at the window's top left and pauses until "resume" is typed (or the Jmol console's
// resume button); columns without residues are left out of the tour. With color_by the marked
// residues take their column's score colour (a colour per residue) in the overview, after each
// tour step and in the final view. With several structure files they are loaded as models 1, 2 ...
// of one load, every file after the first moved onto the first by the alignment's fit, and a
// residue's model is the file's and the file's own model ("/2.1").

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "outputs/uRecordedRun.h"

class TJmolOutput : public TRecordedRun {
public:
    explicit TJmolOutput(std::string fileName) : FFileName(std::move(fileName)) {}

protected:
    void WriteOutput() override;

private:
    void ColourLines(std::string& text, const struct TColourScores& colours,
                     const std::vector<std::vector<TMarkRef>>& columns, std::int32_t first,
                     std::int32_t last) const;

    std::string ResidueSpec(const TPartInfo& part, const TPlacedResidue& residue) const;

    std::string FFileName;
    std::map<const TProtein*, std::int32_t> FFileModels;  // file position in the load; empty: one file
};
