#include "structure/uPdbLines.h"

#include <cmath>

#include "platform/NumberConversion.h"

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

namespace {

// The usual layout of a numeric field in one pass: leading blanks, an optional sign, then one
// to nine digits up to the end. Gives what AfterLastBlank and TryShortDecimal give there;
// false for every other layout, which the general path then decides.
bool TryPlainField(std::string_view Text, std::int32_t& Value)
{
    const char* p = Text.data();
    const char* const end = p + Text.size();
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p == end || end - p > 9) return false;
    std::int32_t magnitude = 0;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (digit > 9) return false;
        magnitude = magnitude * 10 + static_cast<std::int32_t>(digit);
    }
    Value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

std::int32_t ParseIntField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError)
{
    std::int32_t value = 0;
    if (TryPlainField(Text, value)) return value;
    const std::string_view t = AfterLastBlank(Text);
    if (TryShortDecimal(t, value) || TryStrToInt(t, value)) return value;
    if (RaiseOnError) ErrorClass(std::string(Text) + " is not a valid value");
    return 0;
}

namespace {

// The hybrid-36 form of exactly Width characters; false for every other text.
bool TryHybrid36(std::string_view Text, std::size_t Width, std::int32_t& Value)
{
    if (Width < 1 || Width > 5 || Text.size() != Width) return false;
    const char first = Text[0];
    const bool upper = first >= 'A' && first <= 'Z';
    if (!upper && !(first >= 'a' && first <= 'z')) return false;
    const char letterBase = upper ? 'A' : 'a';
    std::int64_t digits = 0;
    for (char c : Text) {
        std::int64_t d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= letterBase && c <= letterBase + 25)
            d = 10 + (c - letterBase);
        else
            return false;
        digits = digits * 36 + d;
    }
    std::int64_t decimalEnd = 1, letterStep = 1;  // 10^Width and 36^(Width-1)
    for (std::size_t i = 0; i < Width; ++i) decimalEnd *= 10;
    for (std::size_t i = 1; i < Width; ++i) letterStep *= 36;
    // The upper-case range starts at "A000..", the lower-case one where the upper-case one ends.
    std::int64_t value = digits - 10 * letterStep + decimalEnd;
    if (!upper) value += 26 * letterStep;
    Value = static_cast<std::int32_t>(value);  // at most 87440031 for five columns
    return true;
}

}  // namespace

std::int32_t ParseHybrid36Field(std::string_view Text, std::size_t Width, TErrorClass ErrorClass,
                                bool RaiseOnError)
{
    std::int32_t value = 0;
    if (TryPlainField(Text, value) || TryHybrid36(Text, Width, value)) return value;
    return ParseIntField(Text, ErrorClass, RaiseOnError);
}

std::int32_t ParseDigitsField(std::string_view Text, TErrorClass ErrorClass, bool RaiseOnError)
{
    // The usual coordinate: at most one leading '-' and one to nine digits among other
    // characters. The kept text is then a plain decimal number, read in this one pass.
    {
        bool negative = false;
        bool plain = true;
        std::size_t digits = 0;
        std::int32_t magnitude = 0;
        for (char c : Text) {
            if (c >= '0' && c <= '9') {
                if (++digits > 9) {  // checked first: a tenth digit could overflow
                    plain = false;
                    break;
                }
                magnitude = magnitude * 10 + (c - '0');
            } else if (c == '-') {
                if (negative || digits > 0) {  // a '-' that is not the first kept character
                    plain = false;
                    break;
                }
                negative = true;
            }
        }
        if (plain && digits > 0) return negative ? -magnitude : magnitude;
    }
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

namespace {

constexpr double PowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};

// The usual layout of a real field in one pass: leading blanks, an optional '-', up to nine
// digits, the point, then exactly Decimals digits up to the end. Computes what the general
// path computes there; false for every other layout.
bool TryPlainRealField(std::string_view Text, int Decimals, float& Value)
{
    if (Decimals < 1 || Decimals > 6) return false;
    const char* p = Text.data();
    const char* const end = p + Text.size();
    while (p < end && *p == ' ') ++p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::int32_t whole = 0;
    int wholeDigits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (++wholeDigits > 9) return false;
        whole = whole * 10 + (*p - '0');
    }
    if (p == end || *p != '.' || end - p - 1 != Decimals) return false;
    std::int32_t fraction = 0;
    for (++p; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        fraction = fraction * 10 + (*p - '0');
    }
    double value = static_cast<double>(fraction) / PowersOfTen[Decimals];
    if (wholeDigits > 0) value += whole;
    if (negative) value = -value;
    Value = static_cast<float>(value);
    return true;
}

}  // namespace

float ParseRealField(std::string_view Text, int Decimals, TErrorClass ErrorClass, bool RaiseOnError)
{
    if (float plain; TryPlainRealField(Text, Decimals, plain)) return plain;
    if (Text.find_first_not_of(' ') == std::string_view::npos) return 0.0f;  // empty or blanks only
    const std::string_view t = AfterLastBlank(Text);
    const bool negative = !t.empty() && t[0] == '-';
    const std::ptrdiff_t start = negative ? 2 : 1;  // 1-based, as the point position below
    const std::ptrdiff_t point = static_cast<std::ptrdiff_t>(t.size()) - Decimals;
    if (point < 1 || point > static_cast<std::ptrdiff_t>(t.size()) ||
        t[static_cast<std::size_t>(point - 1)] != '.') {
        // A field that ends in a blank has nothing to show after its last blank: show it whole.
        if (RaiseOnError) ErrorClass(std::string(t.empty() ? Text : t) + " is not a valid real value");
        return 0.0f;
    }
    const double fraction = ConvertPart(t.substr(static_cast<std::size_t>(point)));
    const double scale = Decimals >= 0 && Decimals < 7 ? PowersOfTen[Decimals] : std::pow(10.0, Decimals);
    double value = fraction / scale;
    if (point > start)
        value += ConvertPart(
            t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(point - start)));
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
