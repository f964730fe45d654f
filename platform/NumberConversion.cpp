/*
 * Converts text to 32-bit integers through one parser, TryStrToInt, which reads a sign, then a
 * prefix, then digits. The other two functions differ only in how they answer a rejected text: one
 * raises, the other returns the default.
 */
#include "platform/NumberConversion.h"

#include <string>

#include "platform/Exception.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    // The sign comes before the prefix, so "-$10" gives -16.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Rejects empty text, a lone sign and a prefix without digits.
    if (i >= text.size()) return false;

    // Accumulate the magnitude in 64 bits and stop as soon as no 32-bit value can result.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    // The negative limit is one larger, so "-2147483648" is accepted and "2147483648" is not.
    // Hexadecimal digits are a magnitude too: "$FFFFFFFF" is rejected, not read as -1. Checking
    // after each digit keeps the 64-bit value from overflowing.
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > limit) return false;
    }
    // Negated while still 64 bits wide, since 2147483648 does not fit in 32. The caller's value is
    // left untouched on failure.
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::int32_t StrToInt(std::string_view text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue)
{
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}
