#include "structure/uTextLineList.h"

#include <algorithm>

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
}

void TTextLineList::reserve(std::size_t Lines, std::size_t Chars)
{
    FStarts.reserve(FStarts.size() + Lines);
    FText.reserve(FText.size() + Chars);
}

bool operator==(const TTextLineList& A, const TTextLineList& B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin());
}
