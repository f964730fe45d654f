#include "alignment/uAlignmentLines.h"

#include <array>

#include "alignment/uAlignmentFormat.h"

namespace {

constexpr char CtrlZ = 26;

// What each character of a sequence word reads as; 0 for a character no sequence holds.
constexpr std::array<char, 256> AlignedCharacters = [] {
    std::array<char, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c);
    table['-'] = '-';
    table['.'] = '-';
    return table;
}();

}  // namespace

bool IsBlankCharacter(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view StrippedLine(std::string_view Text)
{
    while (!Text.empty() && IsBlankCharacter(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && IsBlankCharacter(Text.back())) Text.remove_suffix(1);
    return Text;
}

std::size_t AlignedLetters(std::string_view Sequence, std::string& Letters)
{
    Letters.resize(Sequence.size());
    char* out = Letters.data();
    for (std::size_t i = 0; i < Sequence.size(); ++i) {
        char c = AlignedCharacters[static_cast<unsigned char>(Sequence[i])];
        if (c == 0) return i;
        out[i] = c;
    }
    return std::string_view::npos;
}

std::string BadSequenceCharacter(char c, std::string_view Name)
{
    unsigned char u = static_cast<unsigned char>(c);
    std::string shown =
        u > 32 && u < 127 ? std::string("'") + c + "'" : "the character of code " + std::to_string(u);
    return shown + " in the sequence of row '" + std::string(Name) +
           "'; a sequence holds letters, and '-' or '.' for gaps";
}

void TAlignmentLineReader::Feed(const char* Data, std::size_t Length)
{
    const char* p = Data;
    const char* end = Data + Length;
    while (p < end && !FEnded) {
        const char* stop = p;
        while (stop < end && *stop != '\n' && *stop != CtrlZ) ++stop;
        if (stop == end) {
            FCarry.append(p, stop);
            return;
        }
        if (FCarry.empty()) {
            DeliverLine(std::string_view(p, static_cast<std::size_t>(stop - p)));
        } else {
            FCarry.append(p, stop);
            DeliverLine(FCarry);
            FCarry.clear();
        }
        if (*stop == CtrlZ) FEnded = true;
        p = stop + 1;
    }
}

void TAlignmentLineReader::Finish()
{
    if (FFinished) return;
    FFinished = true;
    if (!FCarry.empty()) {
        DeliverLine(FCarry);
        FCarry.clear();
    }
    End();
}

void TAlignmentLineReader::DeliverLine(std::string_view Text)
{
    ++FLineNumber;
    if (!Text.empty() && Text.back() == '\r') Text.remove_suffix(1);
    Line(Text);
}

void TAlignmentLineReader::FailAtLine(const std::string& Cause) const
{
    throw EAlignmentFormatError(FSource + ", line " + std::to_string(FLineNumber) + ": " + Cause);
}

void TAlignmentLineReader::Fail(const std::string& Cause) const
{
    throw EAlignmentFormatError(FSource + ": " + Cause);
}
