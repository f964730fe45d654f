#include "alignment/uBlockRows.h"

namespace {

std::string Quoted(std::string_view Name)
{
    std::string quoted;  // built by appending: "'" + std::string(...) trips GCC 12's -Wrestrict at -O3
    quoted.reserve(Name.size() + 2);
    return quoted.append(1, '\'').append(Name).append(1, '\'');
}

}  // namespace

std::string TBlockRows::Add(std::string_view Name, std::string_view Letters, std::int64_t Line)
{
    if (FLinesInBlock == 0) {
        FBlockFirstLine = Line;
        FBlockWidth = Letters.size();
    } else if (Letters.size() != FBlockWidth) {
        return "row " + Quoted(Name) + " has " + std::to_string(Letters.size()) +
               " columns in this block, the block's first line (line " + std::to_string(FBlockFirstLine) +
               ") has " + std::to_string(FBlockWidth) + "; the lines of a block must be equally long";
    }
    std::int32_t row;
    if (FBlock == 1) {
        if (FIndex.count(Name)) return "row " + Quoted(Name) + " appears twice in the first block";
        auto text = std::make_unique<TProteinText>();
        text->Name = std::string(Name);
        row = static_cast<std::int32_t>(FRows.size());
        FIndex.emplace(text->Name, row);
        FRows.push_back(std::move(text));
        FSeenIn.push_back(0);
    } else {
        // Blocks nearly always repeat the order of the first one.
        row = FLinesInBlock;
        if (static_cast<std::size_t>(row) >= FRows.size() ||
            FRows[static_cast<std::size_t>(row)]->Name != Name) {
            auto found = FIndex.find(Name);
            if (found == FIndex.end())
                return "block " + std::to_string(FBlock) + " has a line for row " + Quoted(Name) +
                       ", which the first block does not have; every block must name the same rows";
            row = found->second;
        }
        if (FSeenIn[static_cast<std::size_t>(row)] == FBlock)
            return "row " + Quoted(Name) + " appears twice in block " + std::to_string(FBlock);
    }
    FSeenIn[static_cast<std::size_t>(row)] = FBlock;
    TProteinText& text = *FRows[static_cast<std::size_t>(row)];
    // Numbers count the row's columns in the file, as for a FASTA record.
    text.AddLetters(Letters.data(), Letters.size(), text.Count() + 1);
    ++FLinesInBlock;
    FBlockLastLine = Line;
    return {};
}

std::string TBlockRows::EndBlock()
{
    if (FLinesInBlock == 0) return {};
    std::string problem;
    if (static_cast<std::size_t>(FLinesInBlock) < FRows.size()) {
        for (std::size_t r = 0; r < FRows.size(); ++r) {
            if (FSeenIn[r] != FBlock) {
                problem = "block " + std::to_string(FBlock) + " (lines " + std::to_string(FBlockFirstLine) +
                          "-" + std::to_string(FBlockLastLine) + ") has no line for row " +
                          Quoted(FRows[r]->Name) + "; every block must name the same rows";
                break;
            }
        }
    }
    ++FBlock;
    FLinesInBlock = 0;
    return problem;
}

void TBlockRows::MoveInto(TAlignment& Alignment, iTRecordFilter* Filter)
{
    FIndex.clear();
    for (auto& row : FRows) {
        if (Filter) {
            const std::string letters = row->Text();
            if (!Filter->Keep(row->Name, letters.data(), letters.size())) continue;
        }
        Alignment.AddRow(std::move(row));
    }
    FRows.clear();
    FSeenIn.clear();
}
