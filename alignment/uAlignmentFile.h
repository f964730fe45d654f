#pragma once

// The alignment file, read from text handed over in pieces of any size. LoadFromFile feeds it
// the file block by block; the same reader serves input that is already in memory. The format
// is found from the text itself: Stockholm and Clustal by their first line, the FASTA-like
// layout for everything else.

#include <cstddef>
#include <memory>
#include <string>

#include "alignment/uAlignmentFormat.h"
#include "alignment/uSequences.h"

class TAlignmentLineReader;

class TAlignmentTextReader {
public:
    // Source names the text in messages about a malformed alignment.
    // Filter, when given, sees every record first and decides whether it becomes a row.
    explicit TAlignmentTextReader(TAlignment& alignment, const TAlignmentReadOptions& options = {},
                                  std::string source = "alignment text", TRecordFilter* filter = nullptr);
    ~TAlignmentTextReader();

    // Reads the next piece of the text. Lines may run across pieces.
    void Feed(const char* data, std::size_t length);
    // The end of the text: finishes the last line and the last record.
    void Finish();
    // True once a Ctrl-Z has been read; everything after it is ignored.
    bool Ended() const;
    // The format found so far (FASTA until the text has told).
    TAlignmentFormat Format() const { return FFormat; }
    const TAlignmentTextNotes& Notes() const { return FNotes; }

private:
    // Starts the format's reading with what the detector took.
    void Decide(TAlignmentFormat format);
    void FeedFormat(const char* data, std::size_t length);
    void FeedFasta(const char* data, std::size_t length);
    void FinishRecord();
    void FinishHeader();
    void CountDots(const char* from, const char* to);
    [[noreturn]] void FailTooWide() const;

    TAlignmentTextNotes FNotes;

    TAlignment& FAlignment;
    TAlignmentReadOptions FOptions;
    std::string FSource;
    bool FDecided = false;
    TAlignmentFormat FFormat = TAlignmentFormat::Fasta;
    TAlignmentFormatDetector FDetector;            // sees the text until the format shows
    std::unique_ptr<TAlignmentLineReader> FLines;  // the Stockholm or Clustal reader
    // The FASTA-like layout.
    TRecordFilter* FFilter;
    bool FEnded = false;
    bool FAtLineStart = true;
    bool FInHeader = false;
    bool FSawHeader = false;
    std::string FHeader;    // the current header line, without its marker
    std::string FBuffer;    // letters and '-' of the current record; kept for the whole text
    std::size_t FFill = 0;  // characters of FBuffer in use
    std::string FName;
    std::string FDescription;
};

// TAlignment::LoadFromFile with every record passed through filter (nullptr: all kept).
void LoadAlignmentFile(TAlignment& alignment, const std::string& fileName, TRecordFilter* filter);

// Reads an alignment file (standard input for an empty name) into alignment, as LoadFromFile
// does, handing every record to filter (when given) first.
void LoadAlignmentFile(TAlignment& alignment, const std::string& fileName,
                       const TAlignmentReadOptions& options, TRecordFilter* filter);
