#include "structure/uPDBBasics.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/FileIO.h"
#include "structure/uPDBErrors.h"

TContainer::TContainer() = default;

TContainer::~TContainer()
{
    DestroyChildren();
}

const char* TContainer::ClassName() const
{
    return "TContainer";
}

TContainer* TContainer::Items(std::int32_t index) const
{
    if (index < 0 || index >= FCount)
        throw EPdbException("Index " + std::to_string(index) + " is out of bounds in " + ClassName());
    return FItems[static_cast<std::size_t>(index)];
}

TContainer* TContainer::Add(std::unique_ptr<TContainer> child)
{
    const std::int32_t index = FCount;
    const std::int32_t count = FCount + 1;
    std::int32_t capacity = FCapacity;
    if (capacity < count) {
        FCount = count;  // CapacityFor sees the count that includes the new child
        try {
            capacity = CapacityFor();
        } catch (...) {
            FCount = index;
            throw;
        }
        FCount = index;
        // A rule that returns too little must not let the count pass the capacity.
        capacity = std::max(capacity, count);
    }
    // The storage is the smallest power of two that holds the children: full at 0, 1, 2, 4, ...
    const auto used = static_cast<std::size_t>(index);
    if (used == 0 || std::has_single_bit(used)) {
        auto grown = std::make_unique_for_overwrite<TContainer*[]>(used == 0 ? 1 : 2 * used);  // may raise
        std::copy_n(FItems.get(), used, grown.get());
        FItems = std::move(grown);
    }
    FItems[used] = child.get();
    TContainer* added = child.release();
    FCapacity = capacity;
    FCount = count;
    return added;
}

void TContainer::WriteHead(TTextLines&) const {}

void TContainer::WriteTail(TTextLines&) const {}

void TContainer::WriteLines(TTextLines& lines) const
{
    WriteHead(lines);
    for (std::int32_t i = 0; i < FCount; ++i) FItems[static_cast<std::size_t>(i)]->WriteLines(lines);
    WriteTail(lines);
}

void TContainer::SaveToFile(const std::string& fileName) const
{
    TTextLines lines;
    WriteLines(lines);
    TTextWriter writer(fileName);
    for (const std::string& line : lines) writer.WriteLine(line);
    writer.Close();
}

std::int32_t TContainer::GrowthCapacity(std::int32_t count, std::initializer_list<std::int32_t> thresholds,
                                        std::int32_t step)
{
    for (std::int32_t threshold : thresholds)
        if (threshold > count) return threshold;
    // Clamped so that a count near the top of the range cannot wrap.
    const std::int64_t next = static_cast<std::int64_t>(count) + step;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX));
}

std::int32_t TContainer::CapacityFor() const
{
    throw EPdbException(std::string(ClassName()) + " cannot hold children");
}

void TContainer::DestroyChildren() noexcept
{
    // Destructors do not throw, so freeing one child cannot stop the others from being freed.
    for (std::int32_t i = 0; i < FCount; ++i) {
        delete FItems[static_cast<std::size_t>(i)];
        FItems[static_cast<std::size_t>(i)] = nullptr;
    }
    FCount = 0;
    FCapacity = 0;
    FItems.reset();
}
