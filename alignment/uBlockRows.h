#pragma once

#include "alignment/uAlignmentFormat.h"

// Rows given by name over interleaved blocks (Stockholm, Clustal): the first block names the
// rows and their order; every later block holds one line for each of them, in any order, and
// all lines of a block are equally long. Rows grow as text, block by block, and become row
// objects at the end only where they are kept: an alignment of tens of thousands of rows read
// for a few of them holds its text once, not a row object for each.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "alignment/uSequences.h"

class TBlockRows {
public:
    // One line of the current block: Letters holds letters and '-' only. Returns why the line
    // does not fit the blocks before it, or an empty text.
    std::string Add(std::string_view name, std::string_view letters, std::int64_t line);
    // The current block is over (a blank line, or the end of the alignment). Returns why the
    // block is incomplete, or an empty text. Nothing happens when the block has no lines.
    std::string EndBlock();
    // Moves the rows, in the order of the first block, to the end of alignment.
    // Filter, when given, decides which rows are stored.
    void MoveInto(TAlignment& alignment, TRecordFilter* filter = nullptr);
    // The columns of the rows so far, the current block's included.
    std::size_t Width() const { return FWidthBefore + (FLinesInBlock > 0 ? FBlockWidth : 0); }

private:
    struct TRowText {
        std::string Name;
        std::string Letters;
    };
    std::deque<TRowText> FRows;
    // Keys view the names held by the rows, which stay put (a deque does not move them).
    std::unordered_map<std::string_view, std::int32_t> FIndex;
    std::vector<std::int32_t> FSeenIn;  // per row: the last block that had a line for it
    std::int32_t FBlock = 1;
    std::int32_t FLinesInBlock = 0;
    std::int64_t FBlockFirstLine = 0;
    std::int64_t FBlockLastLine = 0;
    std::size_t FBlockWidth = 0;
    std::size_t FWidthBefore = 0;  // the columns of the blocks before the current one
};
