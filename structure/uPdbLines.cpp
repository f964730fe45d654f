#include "structure/uPdbLines.h"

#include "platform/NumberConversion.h"

#include <cmath>

std::string_view FieldOf(std::string_view Line, std::size_t First, std::size_t Last)
{
    if (First < 1 || Last < First || First > Line.size()) return {};
    return Line.substr(First - 1, Last - First + 1);
}

char ColumnOf(std::string_view Line, std::size_t Column)
{
    return Column >= 1 && Column <= Line.size() ? Line[Column - 1] : ' ';
}

std::string_view AfterLastBlank(std::string_view Text)
{
    const std::size_t blank = Text.rfind(' ');
    return blank == std::string_view::npos ? Text : Text.substr(blank + 1);
}

std::int32_t ParseIntField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError)
{
    std::int32_t value = 0;
    if (TryStrToInt(AfterLastBlank(Text), value)) return value;
    if (RaiseOnError) ErrorClass(std::string(Text) + " is not a valid value");
    return 0;
}

std::int32_t ParseDigitsField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError)
{
    std::string kept;  // coordinate fields fit the short-string buffer: no allocation
    for (char c : Text)
        if (c == '-' || (c >= '0' && c <= '9')) kept += c;
    return ParseIntField(kept, ErrorClass, RaiseOnError);
}

float ParseRealField(std::string_view Text, int Decimals, TErrorClass ErrorClass, bool RaiseOnError)
{
    if (Text.find_first_not_of(' ') == std::string_view::npos) return 0.0f;  // empty or blanks only
    const std::string_view t = AfterLastBlank(Text);
    const bool negative = !t.empty() && t[0] == '-';
    const std::ptrdiff_t start = negative ? 2 : 1;  // 1-based, as the point position below
    const std::ptrdiff_t point = static_cast<std::ptrdiff_t>(t.size()) - Decimals;
    if (point < 1 || point > static_cast<std::ptrdiff_t>(t.size()) || t[static_cast<std::size_t>(point - 1)] != '.') {
        // A field that ends in a blank has nothing to show after its last blank: show it whole.
        if (RaiseOnError) ErrorClass(std::string(t.empty() ? Text : t) + " is not a valid real value");
        return 0.0f;
    }
    const double fraction = StrToInt(t.substr(static_cast<std::size_t>(point)));
    double value = fraction / std::pow(10.0, Decimals);
    if (point > start)
        value += StrToInt(t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(point - start)));
    if (negative) value = -value;
    return static_cast<float>(value);
}

std::string BlankLine()
{
    return std::string(80, ' ');
}

void PutLeft(std::string& Line, int First, int Last, std::string_view Text)
{
    if (Last < First) return;
    const std::size_t width = static_cast<std::size_t>(Last) - static_cast<std::size_t>(First) + 1;
    for (std::size_t k = 0; k < width && k < Text.size(); ++k) {
        const long column = static_cast<long>(First) + static_cast<long>(k);
        if (column >= 1 && static_cast<std::size_t>(column) <= Line.size())
            Line[static_cast<std::size_t>(column - 1)] = Text[k];
    }
}

void PutRight(std::string& Line, int First, int Last, std::string_view Text)
{
    if (First > Last) return;
    const std::size_t width = static_cast<std::size_t>(Last) - static_cast<std::size_t>(First) + 1;
    for (std::size_t k = 0; k < width && k < Text.size(); ++k) {
        const long column = static_cast<long>(Last) - static_cast<long>(k);
        if (column >= 1 && static_cast<std::size_t>(column) <= Line.size())
            Line[static_cast<std::size_t>(column - 1)] = Text[Text.size() - 1 - k];
    }
}
