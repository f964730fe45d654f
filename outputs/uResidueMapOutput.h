#pragma once

// The residue map: a tab-separated table with one line per residue of every finished part's
// chain, in chain order, for programs (pandas, R, awk) that want the placement of each residue.
//   part model chain residue number insertion_code letter column row_letter identical
// A blank chain or insertion code is an empty field; model is the MODEL number of the chain's
// model, 1 for a file without MODEL records; column is empty for a residue in a column that only
// the structure opened. residue is the name as the file writes it, blanks dropped (MSE stays
// MSE, letter says M). Tabs and line breaks inside a label become blanks. Lines end in LF.

#include <string>
#include <vector>

#include "outputs/uRecordedRun.h"

class TResidueMapOutput : public TRecordedRun {
public:
    explicit TResidueMapOutput(std::string fileName) : FFileName(std::move(fileName)) {}

    static const char* const Header;

protected:
    void WriteOutput() override;

private:
    std::string FFileName;
};

// The map's lines of one finished part, each ending in LF; withStructureFile adds the part's
// structure file as a last field.
std::string ResidueMapLines(const TPartInfo& part, const std::vector<TPlacedResidue>& residues,
                            bool withStructureFile = false);
