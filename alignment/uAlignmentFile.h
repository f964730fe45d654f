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
class TMappedFile;

class TAlignmentTextReader {
public:
    // Source names the text in messages about a malformed alignment.
    // Filter, when given, sees every record first and decides whether it becomes a row.
    explicit TAlignmentTextReader(TAlignment& alignment, const TAlignmentReadOptions& options = {},
                                  std::string source = "alignment text", TRecordFilter* filter = nullptr);
    ~TAlignmentTextReader();

    // Reads the next piece of the text. Lines may run across pieces.
    void Feed(const char* data, std::size_t length);
    // The pieces fed are one text, consecutive in memory, that outlives the reading: the filter
    // then learns where a record's letters stand in it (TRecordFilter::KeepFrom).
    void TextStays() { FTextStays = true; }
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
    void NoteLetters(const char* from, const char* to, bool unchanged);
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
    // Where FBuffer's letters stand unchanged in the fed text (with FTextStays): in lines of
    // one length (FLettersIn.Line, 0 until the first line ends), the current one from
    // FLineStart on, the last piece ending at FPieceEnd. FLettersIn.At is nullptr otherwise.
    bool FTextStays = false;
    TLettersInText FLettersIn;
    std::size_t FLineStart = 0;
    const char* FPieceEnd = nullptr;
    std::string FName;
    std::string FDescription;
};

// TAlignment::LoadFromFile with every record passed through filter (nullptr: all kept).
void LoadAlignmentFile(TAlignment& alignment, const std::string& fileName, TRecordFilter* filter);

// Reads an alignment file (standard input for an empty name) into alignment, as LoadFromFile
// does, handing every record to filter (when given) first.
void LoadAlignmentFile(TAlignment& alignment, const std::string& fileName,
                       const TAlignmentReadOptions& options, TRecordFilter* filter);

// The same; a plain (not gzipped) regular file is read from a mapping of it, which is handed
// out in mapped, and the filter learns where each record's letters stand there. Other files
// are read as above, and mapped is left empty.
void LoadAlignmentFile(TAlignment& alignment, const std::string& fileName,
                       const TAlignmentReadOptions& options, TRecordFilter* filter,
                       std::shared_ptr<const TMappedFile>& mapped);
