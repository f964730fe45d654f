#pragma once

// The alignment file formats the reader knows, and how the text tells which one it is in.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Exception.h"

enum class TAlignmentFormat {
    Fasta,      // records opened by '>' lines; the default for any other text
    Stockholm,  // "# STOCKHOLM 1.0" (Pfam, Rfam, HMMER)
    Clustal,    // "CLUSTAL ..." and the same layout written by MUSCLE, MAFFT, PROBCONS, Kalign
};

// Choices of the user that change how the text is read.
struct TAlignmentReadOptions {
    // Aligned FASTA in which '.' marks a gap (A2M): read '.' as '-' instead of dropping it.
    // Stockholm and Clustal always read '.' as a gap.
    bool DotIsGap = false;
};

// A Stockholm or Clustal text that does not hold a well-formed alignment. The message names the
// text (the file) and, where there is one, the line.
class EAlignmentFormatError : public Exception {
public:
    using Exception::Exception;
};

// The format whose first line (the first line with anything but blanks) is line.
TAlignmentFormat AlignmentFormatOfFirstLine(std::string_view line);

// Decides the format from the beginning of a text. Returns false while text is too short to
// tell; with whole (text is all there is) it always decides.
bool DetectAlignmentFormat(std::string_view text, bool whole, TAlignmentFormat& format);

// Sees every record of an alignment file before it becomes a row: its name and its letters
// and '-' (length > 0). A record it refuses is not stored.
class iTRecordFilter {
public:
    virtual ~iTRecordFilter() = default;
    virtual bool Keep(const std::string& name, const char* letters, std::size_t length) = 0;
};
