/*
 * Runs text rows through TryStrToInt and StrToIntDef together, so the two must agree on which
 * texts are integers and on their values. StrToInt is then checked for the exception it raises and
 * the text of its message.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Exception.h"
#include "platform/NumberConversion.h"

namespace {

struct IntCase {
    const char* Text;
    bool Valid;
    std::int32_t Value;
};

TEST(NumberConversion, AcceptsDecimalAndHexadecimalForms)
{
    // The sign is applied before the range check: -0x80000000 fits as INT32_MIN, while $80000000
    // is 2147483648 and is refused rather than wrapped to a negative number. Blanks on either side
    // are refused too.
    const IntCase cases[] = {
        {"7", true, 7},
        {"-7", true, -7},
        {"+7", true, 7},
        {"0x10", true, 16},
        {"0X10", true, 16},
        {"$10", true, 16},
        {"x10", true, 16},
        {"X1f", true, 31},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"$7FFFFFFF", true, 2147483647},
        {"-0x80000000", true, INT32_MIN},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$80000000", false, 0},
        {"$FFFFFFFF", false, 0},
        {"99999999999999999999", false, 0},
        {" 7", false, 0},
        {"7 ", false, 0},
        {"12a", false, 0},
        {"true", false, 0},
        {"1.5", false, 0},
        {"--7", false, 0},
        {"0x-1", false, 0},
    };
    for (const IntCase& c : cases) {
        std::int32_t v = 12345;
        EXPECT_EQ(TryStrToInt(c.Text, v), c.Valid) << "'" << c.Text << "'";
        if (c.Valid) {
            EXPECT_EQ(v, c.Value) << "'" << c.Text << "'";
        }
        // No valid row has the value -99, so a default handed back for good text would show up as
        // a mismatch.
        EXPECT_EQ(StrToIntDef(c.Text, -99), c.Valid ? c.Value : -99) << "'" << c.Text << "'";
    }
}

TEST(NumberConversion, MalformedTextNamesItselfInTheMessage)
{
    try {
        StrToInt("12a");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
    }
    EXPECT_THROW(StrToInt(""), Exception);
    EXPECT_EQ(StrToInt("-$10"), -16);
}

}  // namespace
