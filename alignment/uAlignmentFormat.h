#pragma once

// The alignment file formats the reader knows, and how the text tells which one it is in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

enum class TAlignmentFormat {
    Fasta,      // records opened by '>' lines; the default for any other text
    Stockholm,  // "# STOCKHOLM 1.0" (Pfam, Rfam, HMMER)
    Clustal,    // "CLUSTAL ..." and the same layout written by MUSCLE, MAFFT, PROBCONS, Kalign
};

// The widest alignment read unless the user allows more. Protein alignments stay far below
// it (the longest protein, titin, has some 35,000 residues); it keeps a run's memory and its
// script (some 150 bytes a column) within bounds whatever the file holds.
constexpr std::int64_t DefaultMaxColumns = 1000000;

// Choices of the user that change how the text is read.
struct TAlignmentReadOptions {
    // Aligned FASTA in which '.' marks a gap (A2M): read '.' as '-' instead of dropping it.
    // Stockholm and Clustal always read '.' as a gap.
    bool DotIsGap = false;
    // A row with more columns (as the file has them, gap-only columns included) ends the
    // reading at once with EAlignmentTooWide; so does a line that cannot belong to such rows.
    std::int64_t MaxColumns = DefaultMaxColumns;
};

// A Stockholm or Clustal text that does not hold a well-formed alignment. The message names the
// text (the file) and, where there is one, the line.
class EAlignmentFormatError : public Exception {
public:
    using Exception::Exception;
};

// An alignment wider than TAlignmentReadOptions::MaxColumns allows; the reading stopped
// where it found that out.
class EAlignmentTooWide : public EAlignmentFormatError {
public:
    using EAlignmentFormatError::EAlignmentFormatError;
};

// The cause, for the row (e.g. "row 'x'") of which columns were read when the reading stopped.
std::string TooWideRow(std::string_view row, std::int64_t columns, std::int64_t maxColumns);
// The longest line a format reader holds: a row line of maxColumns columns with ample room for
// its name and blanks.
std::int64_t MaxLineLength(std::int64_t maxColumns);
// The cause, for a line longer than MaxLineLength(maxColumns).
std::string TooLongLine(std::int64_t maxColumns);

// The format whose first line (the first line with anything but blanks) is line.
TAlignmentFormat AlignmentFormatOfFirstLine(std::string_view line);

// Finds the format from the beginning of a text handed over in pieces. It holds as little of
// the text as the format readers need to see the same lines: blank lines before the first
// text are only counted, blanks in front of it are kept as one. A first line that is still
// not over after FirstLineLimit characters is taken as it is so far (FASTA, unless it starts
// like a Stockholm or Clustal header), so an endless line is never held whole.
class TAlignmentFormatDetector {
public:
    static constexpr std::size_t FirstLineLimit = 1 << 20;

    // Looks at the next piece; returns how many of its bytes it took (all of them until it
    // decides). The bytes not taken belong to the format, behind what Held gives.
    std::size_t Feed(const char* data, std::size_t length);
    // The end of the text: decides from what was read.
    void Finish();
    bool Decided() const { return FDecided; }
    TAlignmentFormat Format() const { return FFormat; }
    // What was taken, as the format reader is to read it: BlankLines line ends, then Held.
    std::int64_t BlankLines() const { return FBlankLines; }
    const std::string& Held() const { return FLine; }

private:
    void Decide(TAlignmentFormat format);
    void DecideFromLine();

    bool FDecided = false;
    TAlignmentFormat FFormat = TAlignmentFormat::Fasta;
    std::int64_t FBlankLines = 0;
    bool FInText = false;  // the first text has started on the current line
    std::string FLine;     // the current line so far: one blank when it starts with blanks, then text
};

// Where a record's letters stand in the text read: from At on, in lines of Line letters (the
// last may be shorter; 0: all on one line), each line followed by one '\n'.
struct TLettersInText {
    const char* At = nullptr;
    std::size_t Line = 0;
};

// Sees every record of an alignment file before it becomes a row: its name and its letters
// and '-' (length > 0). A record it refuses is not stored.
class TRecordFilter {
public:
    virtual ~TRecordFilter() = default;
    virtual bool Keep(const std::string& name, const char* letters, std::size_t length) = 0;
    // The same, told where the letters stand unchanged in a text that outlives the reading (a
    // mapped file); where.At is nullptr when they do not.
    virtual bool KeepFrom(const std::string& name, const char* letters, std::size_t length,
                          const TLettersInText& where)
    {
        (void)where;
        return Keep(name, letters, length);
    }
};
