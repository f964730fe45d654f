/*
 * Fills, empties and compares lists in which a line lies between two neighbouring start offsets,
 * so there is one offset more than there are complete lines.
 */
#include "structure/uTextLineList.h"

#include <algorithm>

#include "platform/HeapAdvice.h"

TTextLineList::TTextLineList(std::initializer_list<std::string_view> lines)
{
    std::size_t chars = 0;
    for (std::string_view line : lines) chars += line.size();
    reserve(lines.size(), chars);
    for (std::string_view line : lines) push_back(line);
}

void TTextLineList::clear()
{
    // Swapping with temporaries releases the memory, which the vectors' own clear() would keep.
    // The single 0 must remain, because size() subtracts one.
    std::vector<char>().swap(FText);
    std::vector<std::size_t>{0}.swap(FStarts);
    FBorrowed = nullptr;
    FKeeper.reset();
}

void TTextLineList::Borrow(std::shared_ptr<const void> keeper, std::string_view text, std::size_t lines)
{
    clear();
    FStarts.reserve(lines + 1);
    FBorrowed = text.data();
    FKeeper = std::move(keeper);
}

void TTextLineList::reserve(std::size_t lines, std::size_t chars)
{
    FStarts.reserve(FStarts.size() + lines);
    // Has to be worked out before the reserve below, which raises the capacity and would make it
    // false.
    const bool grows = FText.size() + chars > FText.capacity();
    FText.reserve(FText.size() + chars);
    // A whole file's text is a block of its own that is filled right away.
    if (grows) AdviseHugePages(FText.data() + FText.size(), FText.capacity() - FText.size());
}

bool operator==(const TTextLineList& a, const TTextLineList& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
