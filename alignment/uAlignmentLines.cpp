/*
 * Cuts text that arrives in pieces into numbered lines, hands each to the format's Line and calls
 * its End once at the close. Feed takes the pieces in order and carries an unfinished line over to
 * the next call; Finish must follow the last piece, since it delivers that remainder. The line
 * counter is shared with the error helpers, so a message raised inside Line names the line at
 * hand. The free functions trim text and check sequence characters.
 */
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

// The unsigned cast keeps bytes from 128 up, as in UTF-8 names, from counting as blanks where char
// is signed.
bool IsBlankCharacter(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view StrippedLine(std::string_view text)
{
    while (!text.empty() && IsBlankCharacter(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankCharacter(text.back())) text.remove_suffix(1);
    return text;
}

// The output gets its full size before the check: "AC*T" returns 2 and leaves letters 4 long with
// only "AC" converted. An empty word gives npos.
std::size_t AlignedLetters(std::string_view sequence, std::string& letters)
{
    letters.resize(sequence.size());
    char* out = letters.data();
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        char c = AlignedCharacters[static_cast<unsigned char>(sequence[i])];
        if (c == 0) return i;
        out[i] = c;
    }
    return std::string_view::npos;
}

std::string BadSequenceCharacter(char c, std::string_view name)
{
    unsigned char u = static_cast<unsigned char>(c);
    std::string shown =
        u > 32 && u < 127 ? std::string("'") + c + "'" : "the character of code " + std::to_string(u);
    return shown + " in the sequence of row '" + std::string(name) +
           "'; a sequence holds letters, and '-' or '.' for gaps";
}

void TAlignmentLineReader::Feed(const char* data, std::size_t length)
{
    const char* p = data;
    const char* end = data + length;
    while (p < end && !FEnded) {
        const char* stop = p;
        while (stop < end && *stop != '\n' && *stop != CtrlZ) ++stop;
        // An endless line is never held whole.
        if (std::ssize(FCarry) + (stop - p) > MaxLineLength(MaxColumns)) FailLineTooLong();
        // A CR at the end of the piece is carried too, so a CR LF split over two pieces still
        // loses both characters.
        if (stop == end) {
            FCarry.append(p, stop);
            return;
        }
        if (FCarry.empty()) {
            // The view points into the caller's piece, or below into FCarry, which is cleared
            // next; Line must copy what it keeps.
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
    // Set before delivery, so a second call does nothing even if Line or End threw.
    FFinished = true;
    if (!FCarry.empty()) {
        DeliverLine(FCarry);
        FCarry.clear();
    }
    End();
}

void TAlignmentLineReader::DeliverLine(std::string_view text)
{
    ++FLineNumber;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    Line(text);
}

void TAlignmentLineReader::FailAtLine(const std::string& cause) const
{
    throw EAlignmentFormatError(FSource + ", line " + std::to_string(FLineNumber) + ": " + cause);
}

void TAlignmentLineReader::CheckWidth(std::string_view name, std::size_t width) const
{
    const auto columns = static_cast<std::int64_t>(width);
    if (columns > MaxColumns)
        throw EAlignmentTooWide(FSource + ", line " + std::to_string(FLineNumber) + ": " +
                                TooWideRow("row '" + std::string(name) + "'", columns, MaxColumns));
}

void TAlignmentLineReader::FailLineTooLong() const
{
    // The line being read is the one after the last line delivered.
    throw EAlignmentTooWide(FSource + ", line " + std::to_string(FLineNumber + 1) + ": " +
                            TooLongLine(MaxColumns));
}

void TAlignmentLineReader::Fail(const std::string& cause) const
{
    throw EAlignmentFormatError(FSource + ": " + cause);
}
