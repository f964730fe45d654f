#pragma once

// Line-based alignment formats: the text handed over in pieces of any size is cut into lines,
// numbered from 1, and given to the format one at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "alignment/uAlignmentFormat.h"

class TAlignmentLineReader {
public:
    // Source names the text in messages, e.g. "alignment file 'PF00042.sto'".
    explicit TAlignmentLineReader(std::string Source) : FSource(std::move(Source)) {}
    virtual ~TAlignmentLineReader() = default;
    TAlignmentLineReader(const TAlignmentLineReader&) = delete;
    TAlignmentLineReader& operator=(const TAlignmentLineReader&) = delete;

    // Lines may run across pieces. A Ctrl-Z ends the text, as in the FASTA layout.
    void Feed(const char* Data, std::size_t Length);
    // The end of the text: the last line (also one without a line end), then the format's end.
    void Finish();
    bool Ended() const { return FEnded; }

    iTRecordFilter* Filter = nullptr;  // sees each row before it is stored (see uAlignmentFormat.h)

protected:
    // One line without its line end (LF, or CR LF).
    virtual void Line(std::string_view Text) = 0;
    // Called once, after the last line.
    virtual void End() = 0;

    // Raise EAlignmentFormatError naming the source and the current line, or the source only.
    [[noreturn]] void FailAtLine(const std::string& Cause) const;
    [[noreturn]] void Fail(const std::string& Cause) const;
    std::int64_t LineNumber() const { return FLineNumber; }

private:
    void DeliverLine(std::string_view Text);

    std::string FSource;
    std::string FCarry;  // the start of a line that runs into the next piece
    bool FEnded = false;
    bool FFinished = false;
    std::int64_t FLineNumber = 0;
};

// Text helpers shared by the line formats.
bool IsBlankCharacter(char c);
std::string_view StrippedLine(std::string_view Text);
// Copies the sequence word of a row line into Letters, letters as they are and both gap
// characters, '-' and '.', as '-'. Returns the index of the first other character, or npos.
std::size_t AlignedLetters(std::string_view Sequence, std::string& Letters);
// The message for such a character in the sequence of row Name.
std::string BadSequenceCharacter(char c, std::string_view Name);
