#pragma once

// Every row's letters of a large alignment, held where they already are when possible. A plain
// alignment file is read from a mapping of it; a record whose letters stand there as they are,
// on one line or in lines of the length the first such record has (the last may be shorter),
// is kept as its place in the mapping, so a large alignment takes no fresh memory for its
// rows. Other rows are copies.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alignment/uAlignmentFormat.h"

class TMappedFile;

class TRowTexts {
public:
    TRowTexts() = default;
    // A copy's rows would stand in the original's copies.
    TRowTexts(const TRowTexts&) = delete;
    TRowTexts& operator=(const TRowTexts&) = delete;
    TRowTexts(TRowTexts&&) = default;
    TRowTexts& operator=(TRowTexts&&) = default;

    std::size_t size() const { return FRows.size(); }
    bool empty() const { return FRows.empty(); }
    std::size_t Length(std::size_t row) const { return FRows[row].Length; }
    // Letters [first, first + count) of row into out (count <= Length - first). Several
    // threads may copy at once.
    void Copy(std::size_t row, std::size_t first, std::size_t count, char* out) const;
    // The row's letters in one piece, or a view with a null data() where they stand in lines.
    std::string_view Contiguous(std::size_t row) const;
    std::string Text(std::size_t row) const;
    // Every row in lines of Line() letters (the last may be shorter): line j of row from
    // LineStart(row) + j * LineStride(row) on.
    std::size_t Line() const;
    const char* LineStart(std::size_t row) const { return FRows[row].At; }
    std::size_t LineStride(std::size_t row) const;

    // A row that stays in place as long as the file given to KeepAlive does.
    void AddInPlace(const TLettersInText& where, std::size_t length);
    void AddCopy(std::string_view letters);
    // Row row's letters become text.
    void Replace(std::size_t row, std::string text);
    void KeepAlive(std::shared_ptr<const TMappedFile> file) { FFile = std::move(file); }
    // Raises where rows stand in a file that has changed since it was read (its size or time of
    // change): what they read now may not be what the run read. Called after each reading.
    void CheckUnchanged() const;
    // Rows held as copies.
    std::size_t Copies() const { return FCopies.size(); }

private:
    struct TRow {
        const char* At = nullptr;
        std::size_t Length = 0;
        std::size_t Line = 0;         // letters a line; at least Length for one piece
        std::string* Copy = nullptr;  // where the row is a copy
    };
    std::vector<TRow> FRows;
    std::deque<std::string> FCopies;  // a deque: its strings never move, nor do their letters
    std::shared_ptr<const TMappedFile> FFile;
    std::size_t FLine = 0;     // of the rows in lines; 0: every row is in one piece
    std::size_t FLongest = 0;  // letters of the longest row
};
