#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Letter case of the 26 ASCII letters only. Record names, keywords and chain ids are ASCII, and
// a byte of UTF-8 text must come through unchanged whatever the locale, which <cctype> does not
// promise.

constexpr char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ToLowerAscii(std::string text)
{
    for (char& c : text) c = ToLowerAscii(c);
    return text;
}

inline std::string ToUpperAscii(std::string text)
{
    for (char& c : text) c = ToUpperAscii(c);
    return text;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}
