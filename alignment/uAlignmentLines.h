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
    explicit TAlignmentLineReader(std::string source) : FSource(std::move(source)) {}
    virtual ~TAlignmentLineReader() = default;
    TAlignmentLineReader(const TAlignmentLineReader&) = delete;
    TAlignmentLineReader& operator=(const TAlignmentLineReader&) = delete;

    // Lines may run across pieces. A Ctrl-Z ends the text, as in the FASTA layout.
    void Feed(const char* data, std::size_t length);
    // The end of the text: the last line (also one without a line end), then the format's end.
    void Finish();
    bool Ended() const { return FEnded; }

    TRecordFilter* Filter = nullptr;  // sees each row before it is stored (see uAlignmentFormat.h)
    std::int64_t MaxColumns = DefaultMaxColumns;  // see TAlignmentReadOptions

protected:
    // One line without its line end (LF, or CR LF).
    virtual void Line(std::string_view text) = 0;
    // Called once, after the last line.
    virtual void End() = 0;

    // Raise EAlignmentFormatError naming the source and the current line, or the source only.
    [[noreturn]] void FailAtLine(const std::string& cause) const;
    [[noreturn]] void Fail(const std::string& cause) const;
    // Raises EAlignmentTooWide when row name, read on the current line, is now width columns wide.
    void CheckWidth(std::string_view name, std::size_t width) const;
    std::int64_t LineNumber() const { return FLineNumber; }

private:
    void DeliverLine(std::string_view text);
    [[noreturn]] void FailLineTooLong() const;

    std::string FSource;
    std::string FCarry;  // the start of a line that runs into the next piece
    bool FEnded = false;
    bool FFinished = false;
    std::int64_t FLineNumber = 0;
};

// Text helpers shared by the line formats.
bool IsBlankCharacter(char c);
std::string_view StrippedLine(std::string_view text);
// Copies the sequence word of a row line into letters, letters as they are and both gap
// characters, '-' and '.', as '-'. Returns the index of the first other character, or npos.
std::size_t AlignedLetters(std::string_view sequence, std::string& letters);
// The message for such a character in the sequence of row name.
std::string BadSequenceCharacter(char c, std::string_view name);
