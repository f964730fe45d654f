#pragma once

// The alignment file format, read from text handed over in pieces of any size. LoadFromFile
// feeds it the file block by block; the same reader serves input that is already in memory.

#include <cstddef>
#include <string>

#include "alignment/uSequences.h"

class TAlignmentTextReader {
public:
    explicit TAlignmentTextReader(TAlignment& Alignment) : FAlignment(Alignment) {}

    // Reads the next piece of the text. Lines may run across pieces.
    void Feed(const char* Data, std::size_t Length);
    // The end of the text: finishes the last line and the last record.
    void Finish();
    // True once a Ctrl-Z has been read; everything after it is ignored.
    bool Ended() const { return FEnded; }
    const TAlignmentTextNotes& Notes() const { return FNotes; }

private:
    void FinishRecord();
    void FinishHeader();
    void CountDots(const char* From, const char* To);

    TAlignmentTextNotes FNotes;

    TAlignment& FAlignment;
    bool FEnded = false;
    bool FAtLineStart = true;
    bool FInHeader = false;
    std::string FHeader;    // the current header line, without its marker
    std::string FBuffer;    // letters and '-' of the current record; kept for the whole text
    std::size_t FFill = 0;  // characters of FBuffer in use
    std::string FName;
    std::string FDescription;
};
