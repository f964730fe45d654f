/*
 * Checks a fixed-width text type against string views, strings and its own kind. A value compares
 * by its exact length and bytes, blanks and NULs included, and text beyond the width throws
 * std::length_error.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "structure/uShortText.h"

TEST(ShortTextTest, HoldsUpToItsWidthWithBlanksAndNuls)
{
    TShortText<4> name;
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(name, "");
    for (std::string_view text : {std::string_view(" CA "), std::string_view("N"),
                                  std::string_view("a\0b", 3), std::string_view(""), std::string_view()}) {
        // Each pass overwrites the previous text, so nothing may be left behind: after " CA " the
        // text "N" must have size 1, not 4.
        name = text;
        EXPECT_EQ(name.view(), text);
        EXPECT_EQ(name.size(), text.size());
        EXPECT_EQ(name, std::string(text));
    }
    name = "SE  ";
    EXPECT_EQ(name, "SE  ");
    EXPECT_FALSE(name == "SE");  // trailing blanks count, as in the record's columns
    EXPECT_EQ(name, TShortText<4>("SE  "));
    EXPECT_FALSE(name == TShortText<4>("SE "));
    std::ostringstream out;
    out << name;
    EXPECT_EQ(out.str(), "SE  ");
}

TEST(ShortTextTest, LongerTextRaisesAndKeepsTheOldText)
{
    TShortText<2> element = "FE";
    EXPECT_THROW(element = "FEX", std::length_error);
    EXPECT_EQ(element, "FE");
    EXPECT_THROW(TShortText<2>(std::string(300, 'X')), std::length_error);
}
