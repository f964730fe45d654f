#pragma once

// Stockholm alignments (Pfam, Rfam, HMMER): "# STOCKHOLM 1.0", then lines "name sequence" in
// one or more blocks separated by blank lines, markup lines starting with '#' ("#=GF", "#=GS",
// "#=GR", "#=GC") anywhere, and "//" at the end. Both '.' and '-' are gaps.

#include <string>

#include "alignment/uAlignmentLines.h"
#include "alignment/uBlockRows.h"
#include "alignment/uSequences.h"

class TStockholmReader : public TAlignmentLineReader {
public:
    TStockholmReader(TAlignment& alignment, std::string source)
        : TAlignmentLineReader(std::move(source)), FAlignment(alignment)
    {
    }

protected:
    void Line(std::string_view text) override;
    void End() override;

private:
    enum class TPart { Header, Rows, AfterEnd };

    void EndBlock();

    TAlignment& FAlignment;
    TBlockRows FRows;
    TPart FPart = TPart::Header;
    std::string FLetters;  // the current line's sequence, gaps as '-'
};
