#pragma once

// Clustal alignments (ClustalW/X/Omega, and the same layout from MUSCLE, MAFFT and others): a
// header line, then blocks separated by blank lines. Each block holds a line "name sequence"
// per row, optionally ending in the row's residue count, and an indented conservation line of
// '*', ':' and '.'.

#include <string>

#include "alignment/uAlignmentLines.h"
#include "alignment/uBlockRows.h"
#include "alignment/uSequences.h"

class TClustalReader : public TAlignmentLineReader {
public:
    TClustalReader(TAlignment& alignment, std::string source)
        : TAlignmentLineReader(std::move(source)), FAlignment(alignment)
    {
    }

protected:
    void Line(std::string_view text) override;
    void End() override;

private:
    void EndBlock();

    TAlignment& FAlignment;
    TBlockRows FRows;
    bool FInHeader = true;
    std::string FLetters;  // the current line's sequence, gaps as '-'
};
