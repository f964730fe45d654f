#include "structure/uTextLineList.h"

#include <algorithm>

#include "platform/HeapAdvice.h"

TTextLineList::TTextLineList(std::initializer_list<std::string_view> Lines)
{
    std::size_t chars = 0;
    for (std::string_view line : Lines) chars += line.size();
    reserve(Lines.size(), chars);
    for (std::string_view line : Lines) push_back(line);
}

void TTextLineList::clear()
{
    std::vector<char>().swap(FText);
    std::vector<std::size_t>{0}.swap(FStarts);
    FBorrowed = nullptr;
    FKeeper.reset();
}

void TTextLineList::Borrow(std::shared_ptr<const void> Keeper, std::string_view Text, std::size_t Lines)
{
    clear();
    FStarts.reserve(Lines + 1);
    FBorrowed = Text.data();
    FKeeper = std::move(Keeper);
}

void TTextLineList::reserve(std::size_t Lines, std::size_t Chars)
{
    FStarts.reserve(FStarts.size() + Lines);
    const bool grows = FText.size() + Chars > FText.capacity();
    FText.reserve(FText.size() + Chars);
    // A whole file's text is a block of its own that is filled right away.
    if (grows) AdviseHugePages(FText.data() + FText.size(), FText.capacity() - FText.size());
}

bool operator==(const TTextLineList& A, const TTextLineList& B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin());
}
