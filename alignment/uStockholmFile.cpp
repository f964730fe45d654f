/*
 * Reads a Stockholm text one line at a time through three states: FPart moves from Header to Rows
 * at the first non-blank line and to AfterEnd at '//'. Rows gather in FRows block by block and are
 * handed to FAlignment only at '//', so End refuses input that never got that far.
 */
#include "alignment/uStockholmFile.h"

void TStockholmReader::Line(std::string_view text)
{
    std::string_view line = StrippedLine(text);
    switch (FPart) {
        case TPart::Header:
            // The first line with text is "# STOCKHOLM 1.0": that is how the format was found.
            if (!line.empty()) FPart = TPart::Rows;
            return;
        case TPart::AfterEnd:
            if (!line.empty()) FailAtLine("text after the closing '//'; a file must hold a single alignment");
            return;
        case TPart::Rows:
            break;
    }
    if (line.empty()) {
        // Repeated blank lines, or one ahead of the first row, also come here, so FRows.EndBlock
        // must cope with a block that got no rows.
        EndBlock();
        return;
    }
    if (line.front() == '#') return;  // markup and comments
    if (line == "//") {
        // The last block needs no blank line before '//', so it is closed here, before its rows
        // move.
        EndBlock();
        FRows.MoveInto(FAlignment, Filter);
        FPart = TPart::AfterEnd;
        return;
    }
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && !IsBlankCharacter(line[nameEnd])) ++nameEnd;
    std::string_view name = line.substr(0, nameEnd);
    std::string_view sequence = StrippedLine(line.substr(nameEnd));
    if (sequence.empty()) FailAtLine("row '" + std::string(name) + "' has no sequence on this line");
    // The result is npos or the index of a rejected character; a blank there means a third field.
    std::size_t bad = AlignedLetters(sequence, FLetters);
    if (bad != std::string_view::npos) {
        if (IsBlankCharacter(sequence[bad]))
            FailAtLine("more than a name and a sequence on the line of row '" + std::string(name) + "'");
        FailAtLine(BadSequenceCharacter(sequence[bad], name));
    }
    std::string problem = FRows.Add(name, FLetters, LineNumber());
    if (!problem.empty()) FailAtLine(problem);
    CheckWidth(name, FRows.Width());
}

void TStockholmReader::EndBlock()
{
    std::string problem = FRows.EndBlock();
    if (!problem.empty()) Fail(problem);
}

void TStockholmReader::End()
{
    if (FPart != TPart::AfterEnd) Fail("no closing '//' line; the file may be cut short");
}
