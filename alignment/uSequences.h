#pragma once

// Gapped sequences and the multiple alignment built from them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uAlignmentFormat.h"
#include "alignment/uScoringSystem.h"

class TChain;
class TResidue;

// The open range bound of AddResidues: the first residue as the left bound, the last as the right.
constexpr std::int32_t OpenBound = -2147483647;

// One residue of a row.
struct TSequenceItem {
    char Letter = '-';            // lower-case one-letter code; '.' in the column ruler
    std::int32_t Number = 0;      // column in the file row, residue number, or ruler column
    char InsertionCode = ' ';     // structure rows: the residue's insertion code
    TResidue* Residue = nullptr;  // structure rows: the residue the item stands for (not owned)
};

// A gapped row: positions that hold an item or are gaps.
class TSequence {
public:
    TSequence();
    virtual ~TSequence();
    TSequence(const TSequence&) = delete;
    TSequence& operator=(const TSequence&) = delete;

    void Clear();
    std::int32_t Count() const;
    std::int32_t NonGapCount() const;
    std::int32_t Capacity() const;

    std::string Name;
    std::string Description;

    // The item at index, nullptr for a gap; "Out of bounds: <index> of <Count>" outside.
    TSequenceItem* Items(std::int32_t index) const;
    // '-' outside the row or at a gap, the item's letter otherwise.
    char Letters(std::int32_t index) const;
    void InsertGaps(std::int32_t index, std::int32_t n);
    // Stores a copy of *item at index (nullptr inserts a gap); the row owns the stored item.
    void Insert(std::int32_t index, const TSequenceItem* item);
    void Pack();
    std::string Text() const;
    std::string TextRange(std::int32_t from, std::int32_t to) const;
    void AddText(const std::string& text, std::int32_t start);
    void AddResidues(const TChain& chain, std::int32_t left, std::int32_t right);

    // Removes position index (0 <= index < Count), freeing its item. Used by column deletion.
    void DeletePosition(std::int32_t index);

    // AddText on the first length characters of Text, without building a string first.
    void AddLetters(const char* text, std::size_t length, std::int32_t start);
    // Drops from positions (ascending) every position at which this row shows a letter, that
    // is where Letters is not '-'. Costs one step per entry, not per position of the row, so
    // the gap-column test of a whole alignment gets cheaper with every row it has passed.
    void KeepGapPositions(std::vector<std::int32_t>& positions) const;
    // Removes the given positions (ascending, no repeats) in one pass, freeing their items.
    // Positions from Count on are ignored. Gives the same row as DeletePosition on each of
    // them from the last to the first.
    void DeletePositions(const std::vector<std::int32_t>& positions);

    // Bulk reading and re-gapping for the aligner, which handles every row of an alignment
    // of tens of thousands of rows on each call and cannot afford a call per position.
    // One gap run: Gaps gap positions behind the first Before letters (or items) of the row.
    struct TGapRun {
        std::int32_t Before;
        std::int32_t Gaps;
    };
    // Replaces runs by the row's maximal gap runs in position order and returns the number of
    // letters (or items) of the whole row. With byLetter a position is a gap when Letters
    // shows '-' there and Before counts the other positions; otherwise a gap is a position
    // without an item and Before counts items. Text items are read, not turned into items.
    std::int32_t GapRuns(bool byLetter, std::vector<TGapRun>& runs) const;
    // Appends the row's letters (the positions where Letters is not '-') to out, in one pass.
    void AppendLetters(std::string& out) const;
    // The same as InsertGaps(runs[i].Before + (gaps of the runs before i), runs[i].Gaps) for
    // each run in order, with the same positions, capacity and failures, but in one pass over
    // the row as long as Before does not decrease.
    void InsertGapRuns(const TGapRun* runs, std::size_t n);

private:
    // Representation is private to the sequence unit.
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A row read from the alignment file.
class TProteinText : public TSequence {};

// The residue sequence of one structure chain.
class TPdbProteinText : public TSequence {};

// The column ruler: the unnamed row of '.' items, numbered by column, through which a check
// maps positions back to the loaded columns. No lookup of a row by name may find it.
class TColumnRuler : public TSequence {};

// What the reader noticed about a text that its rules read without complaint but a user
// should hear about.
struct TAlignmentTextNotes {
    bool SawText = false;           // a line with something other than blanks was read
    bool StartsWithHeader = false;  // the first such line starts with '>'
    bool BlockFormat = false;       // read as Stockholm or Clustal, which have no '>'
    std::int64_t DroppedDots = 0;   // '.' characters left out of the rows
    std::string FirstRowWithDots;   // the name of the first row that had them
    // Records of the FASTA layout and the shortest and longest of them (letters and '-').
    std::int64_t Records = 0;
    std::int64_t ShortestRow = 0;
    std::int64_t LongestRow = 0;
    std::string ShortestRowName;
    std::string LongestRowName;
    // Text that is neither FASTA (no '>' in front) nor Stockholm nor Clustal, read as FASTA all
    // the same; NotAlignmentText says why.
    bool NotAlignment() const { return SawText && !StartsWithHeader && !BlockFormat; }
    static constexpr const char* NotAlignmentText =
        "does not start with '>' and is no Stockholm or Clustal file";
};

// The multiple alignment: owned rows whose position k forms column k.
class TAlignment {
public:
    TAlignment();
    ~TAlignment();
    TAlignment(const TAlignment&) = delete;
    TAlignment& operator=(const TAlignment&) = delete;

    TScoringSystem Scoring;

    void Clear();
    std::int32_t Count() const;
    std::int32_t Capacity() const;
    TSequence& Rows(std::int32_t index) const;
    TSequenceItem* Items(std::int32_t row, std::int32_t position) const;
    std::int32_t Width() const;
    bool IsGapColumn(std::int32_t position) const;
    void AddRow(std::unique_ptr<TSequence> row);
    void DeleteRow(std::int32_t index);
    void DeleteColumn(std::int32_t position);
    void RemoveGapColumns();
    // Appends the rows of an alignment file (standard input for an empty name), in any of the
    // formats of uAlignmentFormat.h.
    void LoadFromFile(const std::string& fileName, const TAlignmentReadOptions& options = {});
    // What the last LoadFromFile noticed about its text.
    TAlignmentTextNotes LoadNotes;

    // Aligns sequence into the alignment as the new last row, against the anchor row (row).
    // On success the alignment owns the sequence (sequence becomes empty); on failure the
    // alignment is as it was and sequence is still the caller's.
    void AddStructureSequence(std::unique_ptr<TPdbProteinText>& sequence, std::int32_t row);

private:
    std::vector<std::unique_ptr<TSequence>> FRows;  // reserved to exactly FCapacity entries
    std::int32_t FCapacity = 0;
};
