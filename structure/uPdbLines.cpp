#include "structure/uPdbLines.h"

#include <cmath>

#include "platform/NumberConversion.h"

std::string_view AfterLastBlank(std::string_view text)
{
    const std::size_t blank = text.rfind(' ');
    return blank == std::string_view::npos ? text : text.substr(blank + 1);
}

namespace {

// Short plain decimal numbers, the usual content of a field, without the general conversion.
// Gives the same value as TryStrToInt wherever it succeeds; false sends the text there.
bool TryShortDecimal(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    if (i == text.size() || text.size() - i > 9) return false;
    std::int32_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
        if (digit > 9) return false;
        magnitude = magnitude * 10 + static_cast<std::int32_t>(digit);
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The platform's conversion, with its error, after the short decimal path.
std::int32_t ConvertPart(std::string_view text)
{
    std::int32_t value = 0;
    return TryShortDecimal(text, value) ? value : StrToInt(text);
}

}  // namespace

namespace {

// The usual layout of a numeric field in one pass: leading blanks, an optional sign, then one
// to nine digits up to the end. Gives what AfterLastBlank and TryShortDecimal give there;
// false for every other layout, which the general path then decides.
bool TryPlainField(std::string_view text, std::int32_t& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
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
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

std::int32_t ParseIntField(std::string_view text, TErrorClass errorClass, bool raiseOnError)
{
    std::int32_t value = 0;
    if (TryPlainField(text, value)) return value;
    const std::string_view t = AfterLastBlank(text);
    if (TryShortDecimal(t, value) || TryStrToInt(t, value)) return value;
    if (raiseOnError) errorClass(std::string(text) + " is not a valid value");
    return 0;
}

namespace {

// The hybrid-36 form of exactly width characters; false for every other text.
bool TryHybrid36(std::string_view text, std::size_t width, std::int32_t& value)
{
    if (width < 1 || width > 5 || text.size() != width) return false;
    const char first = text[0];
    const bool upper = first >= 'A' && first <= 'Z';
    if (!upper && !(first >= 'a' && first <= 'z')) return false;
    const char letterBase = upper ? 'A' : 'a';
    std::int64_t digits = 0;
    for (char c : text) {
        std::int64_t d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= letterBase && c <= letterBase + 25)
            d = 10 + (c - letterBase);
        else
            return false;
        digits = digits * 36 + d;
    }
    std::int64_t decimalEnd = 1, letterStep = 1;  // 10^width and 36^(width-1)
    for (std::size_t i = 0; i < width; ++i) decimalEnd *= 10;
    for (std::size_t i = 1; i < width; ++i) letterStep *= 36;
    // The upper-case range starts at "A000..", the lower-case one where the upper-case one ends.
    std::int64_t number = digits - 10 * letterStep + decimalEnd;
    if (!upper) number += 26 * letterStep;
    value = static_cast<std::int32_t>(number);  // at most 87440031 for five columns
    return true;
}

}  // namespace

std::int32_t ParseHybrid36Field(std::string_view text, std::size_t width, TErrorClass errorClass,
                                bool raiseOnError)
{
    std::int32_t value = 0;
    if (TryPlainField(text, value) || TryHybrid36(text, width, value)) return value;
    return ParseIntField(text, errorClass, raiseOnError);
}

std::int32_t ParseDigitsField(std::string_view text, TErrorClass errorClass, bool raiseOnError)
{
    // The usual coordinate: at most one leading '-' and one to nine digits among other
    // characters. The kept text is then a plain decimal number, read in this one pass.
    {
        bool negative = false;
        bool plain = true;
        std::size_t digits = 0;
        std::int32_t magnitude = 0;
        for (char c : text) {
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
    for (char c : text)
        if ((c == '-' || (c >= '0' && c <= '9')) && n < sizeof buffer) buffer[n++] = c;
    if (n < sizeof buffer) return ParseIntField(std::string_view(buffer, n), errorClass, raiseOnError);
    std::string kept;
    for (char c : text)
        if (c == '-' || (c >= '0' && c <= '9')) kept += c;
    return ParseIntField(kept, errorClass, raiseOnError);
}

namespace {

constexpr double PowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};

// The usual layout of a real field in one pass: leading blanks, an optional '-', up to nine
// digits, the point, then exactly decimals digits up to the end. Computes what the general
// path computes there; false for every other layout.
bool TryPlainRealField(std::string_view text, int decimals, float& value)
{
    if (decimals < 1 || decimals > 6) return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && *p == ' ') ++p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::int32_t whole = 0;
    int wholeDigits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (++wholeDigits > 9) return false;
        whole = whole * 10 + (*p - '0');
    }
    if (p == end || *p != '.' || end - p - 1 != decimals) return false;
    std::int32_t fraction = 0;
    for (++p; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        fraction = fraction * 10 + (*p - '0');
    }
    double number = static_cast<double>(fraction) / PowersOfTen[decimals];
    if (wholeDigits > 0) number += whole;
    if (negative) number = -number;
    value = static_cast<float>(number);
    return true;
}

}  // namespace

float ParseRealField(std::string_view text, int decimals, TErrorClass errorClass, bool raiseOnError)
{
    if (float plain; TryPlainRealField(text, decimals, plain)) return plain;
    if (text.find_first_not_of(' ') == std::string_view::npos) return 0.0f;  // empty or blanks only
    const std::string_view t = AfterLastBlank(text);
    const bool negative = !t.empty() && t[0] == '-';
    const std::ptrdiff_t start = negative ? 2 : 1;  // 1-based, as the point position below
    const std::ptrdiff_t point = static_cast<std::ptrdiff_t>(t.size()) - decimals;
    if (point < 1 || point > static_cast<std::ptrdiff_t>(t.size()) ||
        t[static_cast<std::size_t>(point - 1)] != '.') {
        // A field that ends in a blank has nothing to show after its last blank: show it whole.
        if (raiseOnError) errorClass(std::string(t.empty() ? text : t) + " is not a valid real value");
        return 0.0f;
    }
    const double fraction = ConvertPart(t.substr(static_cast<std::size_t>(point)));
    const double scale = decimals >= 0 && decimals < 7 ? PowersOfTen[decimals] : std::pow(10.0, decimals);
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

void PutLeft(std::string& line, int first, int last, std::string_view text)
{
    if (last < first) return;
    const std::size_t width = static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1;
    for (std::size_t k = 0; k < width && k < text.size(); ++k) {
        const long column = static_cast<long>(first) + static_cast<long>(k);
        if (column >= 1 && static_cast<std::size_t>(column) <= line.size())
            line[static_cast<std::size_t>(column - 1)] = text[k];
    }
}

void PutRight(std::string& line, int first, int last, std::string_view text)
{
    if (first > last) return;
    const std::size_t width = static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1;
    for (std::size_t k = 0; k < width && k < text.size(); ++k) {
        const long column = static_cast<long>(last) - static_cast<long>(k);
        if (column >= 1 && static_cast<std::size_t>(column) <= line.size())
            line[static_cast<std::size_t>(column - 1)] = text[text.size() - 1 - k];
    }
}
