/*
 * Tests ASCII case conversion and case-blind comparison, first over all 256 byte values with the
 * expected result computed from letter ranges, then on whole strings and a table of pairs.
 */
#include "platform/Ascii.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Every byte: the 26 letters change case, nothing else does, whatever the locale says about
// bytes above 127.
TEST(Ascii, ChangesTheCaseOfTheTwentySixLettersOnly)
{
    const char* saved = std::setlocale(LC_CTYPE, nullptr);
    // The name is copied before the next setlocale call, which may overwrite the returned buffer.
    const std::string before = saved ? saved : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const bool upper = code >= 'A' && code <= 'Z';
        const bool lower = code >= 'a' && code <= 'z';
        // For 'A', 65 + 32 gives 97, 'a'.
        EXPECT_EQ(ToLowerAscii(c), upper ? static_cast<char>(code + 32) : c) << code;
        EXPECT_EQ(ToUpperAscii(c), lower ? static_cast<char>(code - 32) : c) << code;
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST(Ascii, StringFormsAndComparisons)
{
    EXPECT_EQ(ToLowerAscii(std::string("HETATM @[`{ \xC3\x89t\xC3\xA9")), "hetatm @[`{ \xC3\x89t\xC3\xA9");
    EXPECT_EQ(ToUpperAscii(std::string("data_1abc \xC3\xA9")), "DATA_1ABC \xC3\xA9");
    EXPECT_EQ(ToUpperAscii(std::string()), "");

    struct Case {
        const char* A;
        const char* B;
        bool Equal;
    };
    // '@' (64) and '`' (96) are 32 apart just as letter pairs are, so a comparison that merely
    // ignores that bit would fail here.
    const Case cases[] = {
        {"Task", "TASK", true},
        {"", "", true},
        {"task", "tasks", false},
        {"@", "`", false},
        {"[", "{", false},
        {"\xC3\xA9", "\xC3\x89", false},
        {"chain_A", "CHAIN_a", true},
    };
    for (const Case& c : cases) EXPECT_EQ(EqualsIgnoringAsciiCase(c.A, c.B), c.Equal) << c.A << " / " << c.B;
}

}  // namespace
