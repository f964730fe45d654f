/*
 * Collects the text of named rows block by block and turns it into alignment rows at the end. Add
 * takes one line at a time and EndBlock closes the block and raises the block number, which
 * decides whether a name opens a new row or must match a known one. Misfits come back as text for
 * the caller to report. MoveInto comes last, because it moves the names out and empties the rows.
 */
#include "alignment/uBlockRows.h"

#include <utility>

#include "platform/Ascii.h"

namespace {

std::string Quoted(std::string_view name)
{
    std::string quoted;  // built by appending: "'" + std::string(...) trips GCC 12's -Wrestrict at -O3
    quoted.reserve(name.size() + 2);
    return quoted.append(1, '\'').append(name).append(1, '\'');
}

}  // namespace

// Each refusal returns before anything is appended, so a refused line adds neither a row nor
// columns.
std::string TBlockRows::Add(std::string_view name, std::string_view letters, std::int64_t line)
{
    if (FLinesInBlock == 0) {
        FBlockFirstLine = line;
        FBlockWidth = letters.size();
    } else if (letters.size() != FBlockWidth) {
        return "row " + Quoted(name) + " has " + std::to_string(letters.size()) +
               " columns in this block, the block's first line (line " + std::to_string(FBlockFirstLine) +
               ") has " + std::to_string(FBlockWidth) + "; the lines of a block must be equally long";
    }
    std::int32_t row;
    if (FBlock == 1) {
        if (FIndex.count(name)) return "row " + Quoted(name) + " appears twice in the first block";
        row = static_cast<std::int32_t>(FRows.size());
        // The key must view the stored name, not the parameter, whose text belongs to the caller.
        FIndex.emplace(FRows.emplace_back(TRowText{std::string(name), {}}).Name, row);
        // Blocks count from 1, so 0 marks a row no block has had yet.
        FSeenIn.push_back(0);
    } else {
        // Blocks nearly always repeat the order of the first one.
        row = FLinesInBlock;
        // The third line of a later block is tried against row 2 first; the index is asked only
        // when the names differ.
        if (static_cast<std::size_t>(row) >= FRows.size() ||
            FRows[static_cast<std::size_t>(row)].Name != name) {
            auto found = FIndex.find(name);
            if (found == FIndex.end())
                return "block " + std::to_string(FBlock) + " has a line for row " + Quoted(name) +
                       ", which the first block does not have; every block must name the same rows";
            row = found->second;
        }
        if (FSeenIn[static_cast<std::size_t>(row)] == FBlock)
            return "row " + Quoted(name) + " appears twice in block " + std::to_string(FBlock);
    }
    FSeenIn[static_cast<std::size_t>(row)] = FBlock;
    FRows[static_cast<std::size_t>(row)].Letters.append(letters);
    ++FLinesInBlock;
    FBlockLastLine = line;
    return {};
}

std::string TBlockRows::EndBlock()
{
    if (FLinesInBlock == 0) return {};
    std::string problem;
    // Add refuses unknown and repeated names, so a count equal to the rows proves the block
    // complete.
    if (static_cast<std::size_t>(FLinesInBlock) < FRows.size()) {
        for (std::size_t r = 0; r < FRows.size(); ++r) {
            if (FSeenIn[r] != FBlock) {
                problem = "block " + std::to_string(FBlock) + " (lines " + std::to_string(FBlockFirstLine) +
                          "-" + std::to_string(FBlockLastLine) + ") has no line for row " +
                          Quoted(FRows[r].Name) + "; every block must name the same rows";
                break;
            }
        }
    }
    // The state moves on even when a row is missing. With blocks of 60 and 25 columns,
    // FWidthBefore goes 0, 60, 85.
    ++FBlock;
    FWidthBefore += FBlockWidth;
    FLinesInBlock = 0;
    return problem;
}

void TBlockRows::MoveInto(TAlignment& alignment, TRecordFilter* filter)
{
    // The keys view names that are moved out below, so the index goes first.
    FIndex.clear();
    for (TRowText& row : FRows) {
        // The letters as a row object gives them back: lower case, '-' at a gap.
        row.Letters = ToLowerAscii(std::move(row.Letters));
        if (!filter || filter->Keep(row.Name, row.Letters.data(), row.Letters.size())) {
            auto text = std::make_unique<TProteinText>();
            text->Name = std::move(row.Name);
            // Numbers count the row's columns in the file, as for a FASTA record.
            text->AddLetters(row.Letters.data(), row.Letters.size(), 1);
            alignment.AddRow(std::move(text));
        }
        std::string().swap(row.Letters);  // each row's text goes as soon as it is done with
    }
    FRows.clear();
    FSeenIn.clear();
}
