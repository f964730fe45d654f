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

namespace {

// Short plain decimal numbers, the usual content of a field, without the general conversion.
// Gives the same value as TryStrToInt wherever it succeeds; false sends the text there.
bool TryShortDecimal(std::string_view Text, std::int32_t& Value)
{
    std::size_t i = 0;
    const bool negative = !Text.empty() && Text[0] == '-';
    if (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) i = 1;
    if (i == Text.size() || Text.size() - i > 9) return false;
    std::int32_t magnitude = 0;
    for (; i < Text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(Text[i]) - static_cast<unsigned>('0');
        if (digit > 9) return false;
        magnitude = magnitude * 10 + static_cast<std::int32_t>(digit);
    }
    Value = negative ? -magnitude : magnitude;
    return true;
}

// The platform's conversion, with its error, after the short decimal path.
std::int32_t ConvertPart(std::string_view Text)
{
    std::int32_t value = 0;
    return TryShortDecimal(Text, value) ? value : StrToInt(Text);
}

}  // namespace

std::int32_t ParseIntField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError)
{
    const std::string_view t = AfterLastBlank(Text);
    std::int32_t value = 0;
    if (TryShortDecimal(t, value) || TryStrToInt(t, value)) return value;
    if (RaiseOnError) ErrorClass(std::string(Text) + " is not a valid value");
    return 0;
}

std::int32_t ParseDigitsField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError)
{
    // Coordinate fields are 8 columns: the kept text fits a small buffer without allocation.
    char buffer[32];
    std::size_t n = 0;
    for (char c : Text)
        if ((c == '-' || (c >= '0' && c <= '9')) && n < sizeof buffer) buffer[n++] = c;
    if (n < sizeof buffer) return ParseIntField(std::string_view(buffer, n), ErrorClass, RaiseOnError);
    std::string kept;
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
    const double fraction = ConvertPart(t.substr(static_cast<std::size_t>(point)));
    static constexpr double PowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
    const double scale = Decimals >= 0 && Decimals < 7 ? PowersOfTen[Decimals] : std::pow(10.0, Decimals);
    double value = fraction / scale;
    if (point > start)
        value += ConvertPart(t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(point - start)));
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
