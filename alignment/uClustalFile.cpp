#include "alignment/uClustalFile.h"

namespace {

bool IsConservationLine(std::string_view line)
{
    for (char c : line)
        if (c != '*' && c != ':' && c != '.' && !IsBlankCharacter(c)) return false;
    return true;
}

bool IsNumber(std::string_view word)
{
    if (word.empty()) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return true;
}

// Splits Line at blanks into at most max words; returns the count found (max + 1 when more).
std::size_t Words(std::string_view line, std::string_view* out, std::size_t max)
{
    std::size_t n = 0;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlankCharacter(line[i])) ++i;
        if (i == line.size()) return n;
        if (n == max) return n + 1;
        std::size_t start = i;
        while (i < line.size() && !IsBlankCharacter(line[i])) ++i;
        out[n++] = line.substr(start, i - start);
    }
}

}  // namespace

void TClustalReader::Line(std::string_view text)
{
    std::string_view line = StrippedLine(text);
    if (FInHeader) {
        // The first line with text is the header, which is how the format was found.
        if (!line.empty()) FInHeader = false;
        return;
    }
    if (line.empty()) {
        EndBlock();
        return;
    }
    // Row lines start with the name; only the conservation line is indented.
    if (IsBlankCharacter(text.front())) {
        if (!IsConservationLine(line))
            FailAtLine("an indented line that is not a conservation line ('*', ':' and '.' only)");
        return;
    }
    std::string_view words[3];
    std::size_t count = Words(line, words, 3);
    std::string name(words[0]);
    if (count == 1) FailAtLine("row '" + name + "' has no sequence on this line");
    if (count > 3 || (count == 3 && !IsNumber(words[2])))
        FailAtLine("more than a name, a sequence and a residue count on the line of row '" + name + "'");
    std::size_t bad = AlignedLetters(words[1], FLetters);
    if (bad != std::string_view::npos) FailAtLine(BadSequenceCharacter(words[1][bad], name));
    std::string problem = FRows.Add(words[0], FLetters, LineNumber());
    if (!problem.empty()) FailAtLine(problem);
    CheckWidth(name, FRows.Width());
}

void TClustalReader::EndBlock()
{
    std::string problem = FRows.EndBlock();
    if (!problem.empty()) Fail(problem);
}

void TClustalReader::End()
{
    EndBlock();
    FRows.MoveInto(FAlignment, Filter);
}
