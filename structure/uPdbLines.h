#pragma once

// Fixed-column fields of PDB records: cutting, parsing and building lines.

#include <cstdint>
#include <string>
#include <string_view>

// Raises the error type that a parser reports a malformed field with.
using TErrorClass = void (*)(const std::string& Message);

template <class E>
[[noreturn]] void RaiseAs(const std::string& Message)
{
    throw E(Message);
}

// Columns First to Last (1-based, inclusive) of Line; shorter or empty where the line ends.
// Inline: the reader cuts a dozen fields from every atom record.
inline std::string_view FieldOf(std::string_view Line, std::size_t First, std::size_t Last)
{
    if (First < 1 || Last < First || First > Line.size()) return {};
    return Line.substr(First - 1, Last - First + 1);
}
// The character in column Column of Line; a blank where the line ends before it.
inline char ColumnOf(std::string_view Line, std::size_t Column)
{
    return Column >= 1 && Column <= Line.size() ? Line[Column - 1] : ' ';
}

// Everything after the last blank of Text; Text itself without blanks; empty when it ends
// with a blank.
std::string_view AfterLastBlank(std::string_view Text);

// Integer field: the text after its last blank, by the platform's integer syntax.
// Malformed: ErrorClass("<Text> is not a valid value") when RaiseOnError, else 0.
std::int32_t ParseIntField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError);

// A serial or residue number field of Width columns that may be written in hybrid-36: numbers
// from 10^Width on as Width base-36 digits led by a letter, upper case first ("A0000" is 100000
// for Width 5, "ZZZZZ" is followed by "a0000"), mixed case never. Any other text is read as
// ParseIntField reads it.
std::int32_t ParseHybrid36Field(std::string_view Text, std::size_t Width, TErrorClass ErrorClass,
                                bool RaiseOnError);

// Keeps only '-' and digits of Text, then ParseIntField of the kept text: "-0.045" gives -45.
std::int32_t ParseDigitsField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError);

// Real field with its point exactly Decimals places from the end. Empty text or a field of
// blanks gives 0. A misplaced point: ErrorClass("<T> is not a valid real value") when
// RaiseOnError, else 0. A malformed whole or fraction part raises EConvertError always.
float ParseRealField(std::string_view Text, int Decimals, TErrorClass ErrorClass, bool RaiseOnError);

// An output line of 80 blanks.
std::string BlankLine();
// Text left-aligned into columns First to Last of Line; the line keeps its length.
void PutLeft(std::string& Line, int First, int Last, std::string_view Text);
// Text right-aligned into columns First to Last of Line; leading characters that do not fit
// are dropped; the line keeps its length.
void PutRight(std::string& Line, int First, int Last, std::string_view Text);
