#include <algorithm>
#include <limits>

#include "alignment/uSequences.h"
#include "platform/Exception.h"

TAlignment::TAlignment() = default;

TAlignment::~TAlignment() = default;

void TAlignment::Clear()
{
    FRows.clear();
    FRows.shrink_to_fit();
    FCapacity = 0;
}

std::int32_t TAlignment::Count() const
{
    return static_cast<std::int32_t>(FRows.size());
}

std::int32_t TAlignment::Capacity() const
{
    return FCapacity;
}

TSequence& TAlignment::Rows(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        throw Exception("Out of bounds: " + std::to_string(index) + " of " + std::to_string(Count()));
    return *FRows[index];
}

TSequenceItem* TAlignment::Items(std::int32_t row, std::int32_t position) const
{
    return Rows(row).Items(position);
}

std::int32_t TAlignment::Width() const
{
    // No rows: no columns, so every caller goes on with nothing to do.
    std::int32_t width = 0;
    for (const auto& row : FRows) width = std::max(width, row->Count());
    return width;
}

bool TAlignment::IsGapColumn(std::int32_t position) const
{
    for (const auto& row : FRows)
        if (row->Letters(position) != '-') return false;
    return true;
}

void TAlignment::AddRow(std::unique_ptr<TSequence> row)
{
    if (!row) throw Exception("Cannot add a missing row");
    std::int64_t count = static_cast<std::int64_t>(FRows.size()) + 1;
    if (FCapacity < count) {
        // Twice the new count, as for the positions of a row.
        std::int64_t capacity = std::min<std::int64_t>(2 * count, std::numeric_limits<std::int32_t>::max());
        FRows.reserve(static_cast<std::size_t>(capacity));
        FCapacity = static_cast<std::int32_t>(capacity);
    }
    FRows.push_back(std::move(row));
}

void TAlignment::DeleteRow(std::int32_t index)
{
    if (index < 0 || index >= Count()) throw Exception("Wrong sequence index");
    FRows.erase(FRows.begin() + index);
}

void TAlignment::DeleteColumn(std::int32_t position)
{
    if (position < 0) throw Exception("Negative column index");
    for (auto& row : FRows)
        if (position < row->Count()) row->DeletePosition(position);
}

void TAlignment::RemoveGapColumns()
{
    // Deleting a column shifts every longer row alike, so the columns that the one-at-a-time
    // rule deletes are exactly the gap columns of the layout before the first deletion.
    // They are found first, each row narrowing down the candidates left by the rows before
    // it, and then every row is compacted once, however many columns go.
    std::int32_t width = Width();
    std::vector<std::int32_t> gapColumns(static_cast<std::size_t>(width));
    for (std::int32_t p = 0; p < width; ++p) gapColumns[p] = p;
    for (const auto& row : FRows) {
        if (gapColumns.empty()) return;
        row->KeepGapPositions(gapColumns);
    }
    if (gapColumns.empty()) return;
    for (auto& row : FRows) row->DeletePositions(gapColumns);
}
