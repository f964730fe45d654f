#pragma once

// Fixed-column fields of PDB records: cutting, parsing and building lines.

#include <cstdint>
#include <string>
#include <string_view>

// Raises the error type that a parser reports a malformed field with.
using TErrorClass = void (*)(const std::string& message);

template <class E>
[[noreturn]] void RaiseAs(const std::string& message)
{
    throw E(message);
}

// Columns first to last (1-based, inclusive) of line; shorter or empty where the line ends.
// Inline: the reader cuts a dozen fields from every atom record.
inline std::string_view FieldOf(std::string_view line, std::size_t first, std::size_t last)
{
    if (first < 1 || last < first || first > line.size()) return {};
    return line.substr(first - 1, last - first + 1);
}
// The character in column column of line; a blank where the line ends before it.
inline char ColumnOf(std::string_view line, std::size_t column)
{
    return column >= 1 && column <= line.size() ? line[column - 1] : ' ';
}

// Everything after the last blank of text; text itself without blanks; empty when it ends
// with a blank.
std::string_view AfterLastBlank(std::string_view text);

// Integer field: the text after its last blank, by the platform's integer syntax.
// Malformed: ErrorClass("<text> is not a valid value") when raiseOnError, else 0.
std::int32_t ParseIntField(std::string_view text, TErrorClass errorClass, bool raiseOnError);

// A serial or residue number field of width columns that may be written in hybrid-36: numbers
// from 10^width on as width base-36 digits led by a letter, upper case first ("A0000" is 100000
// for width 5, "ZZZZZ" is followed by "a0000"), mixed case never. Any other text is read as
// ParseIntField reads it.
std::int32_t ParseHybrid36Field(std::string_view text, std::size_t width, TErrorClass errorClass,
                                bool raiseOnError);

// Keeps only '-' and digits of text, then ParseIntField of the kept text: "-0.045" gives -45.
std::int32_t ParseDigitsField(std::string_view text, TErrorClass errorClass, bool raiseOnError);

// Real field with its point exactly decimals places from the end. Empty text or a field of
// blanks gives 0. A misplaced point: ErrorClass("<T> is not a valid real value") when
// RaiseOnError, else 0. A malformed whole or fraction part raises EConvertError always.
float ParseRealField(std::string_view text, int decimals, TErrorClass errorClass, bool raiseOnError);

// An output line of 80 blanks.
std::string BlankLine();
// Text left-aligned into columns first to last of line; the line keeps its length.
void PutLeft(std::string& line, int first, int last, std::string_view text);
// Text right-aligned into columns first to last of line; leading characters that do not fit
// are dropped; the line keeps its length.
void PutRight(std::string& line, int first, int last, std::string_view text);
