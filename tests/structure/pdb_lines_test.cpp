/*
 * Fixes the behaviour of the helpers that cut, parse and fill fixed columns of a text line.
 * Columns count from 1 and both ends of a range belong to it. The parsers take the text, the kind
 * of error to raise and a flag; with the flag off, a field they reject reads as 0, except that
 * ParseRealField still raises the platform's conversion error for a malformed part. FailureOf
 * turns an exception into a string tagged with its type, so that type and message are compared
 * together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "structure/uPDBErrors.h"
#include "structure/uPdbLines.h"

namespace {

// Handed to the parsers as the error they raise; one case below passes RaiseAs<EConvertError>
// instead and gets the same message in that type.
constexpr TErrorClass PdbError = RaiseAs<EPdbException>;

// The message of the EPdbException or EConvertError that f raises, tagged by its type.
template <class F>
std::string FailureOf(F&& f)
{
    // An exception of another type is not caught here and fails the calling test.
    try {
        f();
    } catch (const EPdbException& e) {
        return "pdb:" + e.Message();
    } catch (const EConvertError& e) {
        return "convert:" + e.Message();
    }
    return "(none)";
}

}  // namespace

TEST(FieldTest, FieldsAndColumnsNeverReachPastTheLine)
{
    EXPECT_EQ(FieldOf("ATOM  ", 1, 6), "ATOM  ");
    // The range asks for five columns but the line ends after two of them, so the field is cut
    // short and not padded.
    EXPECT_EQ(FieldOf("ATOM  12", 7, 11), "12");
    EXPECT_EQ(FieldOf("ATOM", 7, 11), "");
    // Column 0 does not exist, and a range starting there gives nothing, not even the valid
    // columns 1 and 2.
    EXPECT_EQ(FieldOf("ATOM", 0, 2), "");
    EXPECT_EQ(FieldOf("ATOM", 3, 2), "");
    EXPECT_EQ(ColumnOf("ABC", 3), 'C');
    EXPECT_EQ(ColumnOf("ABC", 4), ' ');
    EXPECT_EQ(ColumnOf("ABC", 0), ' ');
}

TEST(FieldTest, AfterLastBlank)
{
    EXPECT_EQ(AfterLastBlank(""), "");
    EXPECT_EQ(AfterLastBlank("CA"), "CA");
    EXPECT_EQ(AfterLastBlank("  12"), "12");
    EXPECT_EQ(AfterLastBlank(" CA"), "CA");
    EXPECT_EQ(AfterLastBlank("1 2"), "2");
    EXPECT_EQ(AfterLastBlank("A  "), "");
    EXPECT_EQ(AfterLastBlank("\t7"), "\t7");  // only the space is a blank
}

TEST(FieldTest, ParseIntFieldValuesAndMessages)
{
    struct Case {
        std::string Text;
        std::int32_t Value;
    };
    // Conversion sees what follows the last blank, so "1 2" reads as 2, while "1 " leaves nothing
    // to convert and is refused. The prefixes $, 0x and x mark hexadecimal: 1F is 31. Both ends of
    // the 32-bit range are accepted, and one step beyond either end is an error.
    for (const Case& c : std::vector<Case>{{"   7", 7},
                                           {"  -7", -7},
                                           {"  +7", 7},
                                           {"$1F", 31},
                                           {"0x1F", 31},
                                           {" x1f", 31},
                                           {"2147483647", 2147483647},
                                           {"-2147483648", -2147483647 - 1},
                                           {"1 2", 2},
                                           {"0007", 7},
                                           {" 999999999", 999999999},
                                           {"1000000000", 1000000000},
                                           {"-000000001", -1}})
        EXPECT_EQ(ParseIntField(c.Text, PdbError, true), c.Value) << c.Text;

    // The message shows the field as given, blanks included.
    for (std::string bad :
         {"  1A", "12a", "", "    ", "2147483648", "-2147483649", "1 ", "+", "0x", "\t7", "7-"})
        EXPECT_EQ(FailureOf([&] { ParseIntField(bad, PdbError, true); }),
                  "pdb:" + bad + " is not a valid value")
            << bad;
    EXPECT_EQ(ParseIntField("1A", PdbError, false), 0);
    // The error type is the caller's choice.
    try {
        ParseIntField("x", RaiseAs<EConvertError>, true);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "x is not a valid value");
    }
}

TEST(FieldTest, ParseDigitsFieldKeepsOnlyMinusAndDigits)
{
    // The point is dropped, not interpreted: "0.250" leaves 0250, which is 250. A field with three
    // decimals therefore comes out in thousandths, and the number of decimals written decides the
    // scale.
    EXPECT_EQ(ParseDigitsField("   0.250", PdbError, true), 250);
    EXPECT_EQ(ParseDigitsField("  -0.500", PdbError, true), -500);
    EXPECT_EQ(ParseDigitsField("  -0.045", PdbError, true), -45);
    // The e is dropped like the point, so no exponent is applied: 1, 5 and 3 remain and give 153.
    EXPECT_EQ(ParseDigitsField("   1.5e3", PdbError, true), 153);
    EXPECT_EQ(ParseDigitsField("+12.000", PdbError, true), 12000);
    EXPECT_EQ(ParseDigitsField("-1234.56789", PdbError, true), -123456789);
    EXPECT_EQ(ParseDigitsField("1234.567890", PdbError, true), 1234567890);
    EXPECT_EQ(ParseDigitsField("-12345.67890", PdbError, true), -1234567890);
    // The message shows the characters that were kept, not the field as given: "  --1.0" becomes
    // "--10", and a blank field leaves an empty text before the message.
    EXPECT_EQ(FailureOf([&] { ParseDigitsField("  --1.0", PdbError, true); }),
              "pdb:--10 is not a valid value");
    EXPECT_EQ(FailureOf([&] { ParseDigitsField("        ", PdbError, true); }), "pdb: is not a valid value");
    EXPECT_EQ(FailureOf([&] { ParseDigitsField(" 1.0-5.0", PdbError, true); }),
              "pdb:10-50 is not a valid value");
    // Eleven digits pass the filter but exceed 32 bits, so the conversion refuses them.
    EXPECT_EQ(FailureOf([&] { ParseDigitsField("99999999999", PdbError, true); }),
              "pdb:99999999999 is not a valid value");
}

TEST(FieldTest, ParseRealFieldWithTwoDecimals)
{
    struct Case {
        std::string Text;
        float Value;
    };
    // The point must stand exactly two characters before the end. The parts on either side are
    // converted as integers, which is why "$A.00" is 10 and "1.+5" is 1 plus 5 hundredths. The
    // sign has to be taken from the text, since the whole part of "-0.50" is 0 and would lose it.
    // Text before the last blank is ignored, so " 7 .50" is 0.5.
    for (const Case& c : std::vector<Case>{{"  1.00", 1.0f},
                                           {"  0.50", 0.5f},
                                           {" 12.34", 12.34f},
                                           {"-12.50", -12.5f},
                                           {" -0.50", -0.5f},
                                           {"  -.50", -0.5f},
                                           {"   .50", 0.5f},
                                           {"", 0.0f},
                                           {"      ", 0.0f},
                                           {" 7 .50", 0.5f},
                                           {"100.00", 100.0f},
                                           {"  1.05", 1.05f},
                                           {"$A.00", 10.0f},
                                           {" +1.25", 1.25f},
                                           {"1.+5", 1.05f},
                                           {"-999999999.99", -999999999.99f},
                                           {"1234567890.25", 1234567890.25f}})
        EXPECT_EQ(ParseRealField(c.Text, 2, PdbError, true), c.Value) << c.Text;
    // An empty field is 0 whatever RaiseOnError says.
    EXPECT_EQ(ParseRealField("", 2, PdbError, false), 0.0f);

    // Point in the wrong place: the text after the last blank is shown.
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{{"   1.5", "1.5"},
                                                                          {"   1.0", "1.0"},
                                                                          {"   100", "100"},
                                                                          {"     -", "-"},
                                                                          {"     .", "."},
                                                                          {"1.00  ", "1.00  "},
                                                                          {" -.5", "-.5"}})
        EXPECT_EQ(FailureOf([&] { ParseRealField(c.first, 2, PdbError, true); }),
                  "pdb:" + c.second + " is not a valid real value")
            << c.first;
    // A misplaced point obeys the flag and reads as 0, unlike the malformed parts below.
    EXPECT_EQ(ParseRealField("   1.5", 2, PdbError, false), 0.0f);
    // The decimals argument moves the required place of the point: "1.5" is refused with 2 but
    // accepted with 1.
    EXPECT_EQ(ParseRealField("  -1.5", 1, PdbError, true), -1.5f);
    EXPECT_EQ(ParseRealField("  1.125", 3, PdbError, true), 1.125f);

    // A malformed whole or fraction part is the platform's conversion error, reported always.
    EXPECT_EQ(FailureOf([&] { ParseRealField("  1.ab", 2, PdbError, true); }),
              "convert:'ab' is not a valid integer value");
    EXPECT_EQ(FailureOf([&] { ParseRealField("  a.00", 2, PdbError, false); }),
              "convert:'a' is not a valid integer value");
    // The message shows one minus of the two: the first was already taken as the sign before the
    // rest was converted.
    EXPECT_EQ(FailureOf([&] { ParseRealField("--.00", 2, PdbError, true); }),
              "convert:'-' is not a valid integer value");
}

TEST(FieldTest, PutLeftAndPutRightKeepTheLineLength)
{
    std::string line = BlankLine();
    EXPECT_EQ(line, std::string(80, ' '));
    PutLeft(line, 1, 6, "MODEL");
    // Text wider than its field loses its left end here: four columns keep "3647".
    PutRight(line, 11, 14, "-2147483647");
    EXPECT_EQ(line.substr(0, 16), "MODEL     3647  ");
    EXPECT_EQ(line.size(), 80u);

    PutRight(line, 11, 14, "12");
    EXPECT_EQ(line.substr(10, 4), "3612");  // unwritten columns keep their content
    // A range whose end lies before its start writes nothing, so the line stays as it was.
    PutLeft(line, 3, 2, "XX");
    PutRight(line, 3, 2, "XX");
    EXPECT_EQ(line.substr(0, 6), "MODEL ");
    PutLeft(line, 78, 85, "ABCDEFG");  // past the end: nothing beyond column 80
    // Right alignment puts Z in column 2 and Y in column 1; X and W would fall on columns 0 and -1
    // and are dropped.
    PutRight(line, -3, 2, "WXYZ");
    EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(77), "ABC");
    EXPECT_EQ(line.substr(0, 2), "YZ");
}

TEST(FieldTest, Hybrid36SerialAndResidueNumbers)
{
    struct Case {
        std::string Text;
        std::size_t Width;
        std::int32_t Value;
    };
    // Figures by the published rule: 10^w decimal values, then 26 * 36^(w-1) upper-case values,
    // then as many lower-case ones.
    for (const Case& c : std::vector<Case>{{"99999", 5, 99999},
                                           {"A0000", 5, 100000},
                                           {"A0001", 5, 100001},
                                           {"A000Z", 5, 100035},
                                           {"A0010", 5, 100036},
                                           {"ZZZZZ", 5, 43770015},
                                           {"a0000", 5, 43770016},
                                           {"zzzzz", 5, 87440031},
                                           {" 9999", 4, 9999},  // decimal first, whatever the width
                                           {"9999", 4, 9999},
                                           {"A000", 4, 10000},
                                           {"ZZZZ", 4, 1223055},
                                           {"a000", 4, 1223056},
                                           {"zzzz", 4, 2436111},
                                           // A letter-led field of full width is hybrid-36, not the
                                           // platform's hexadecimal form.
                                           {"X1FF", 4, 1084939},
                                           {"$1FF", 4, 511},
                                           {"  -7", 4, -7}}) {
        // For width 5, A0000 follows 99999 as 100000, and 26 * 36^4 = 43670016 upper-case values
        // put a0000 at 43770016. For width 4, X is the 24th letter, so X1FF is 10000 + 23 * 46656
        // + 1296 + 15 * 36 + 15 = 1084939. "$1FF" does not begin with a letter and stays
        // hexadecimal, 511.
        EXPECT_EQ(ParseHybrid36Field(c.Text, c.Width, PdbError, true), c.Value) << c.Text;
    }
    // Mixed case, a short field or a non-digit is no hybrid-36 number: read as before.
    for (const std::string text : {"Ab000", "aB000", "A000", "A00-0"})
        EXPECT_EQ(FailureOf([&] { ParseHybrid36Field(text, 5, PdbError, true); }),
                  "pdb:" + text + " is not a valid value");
    // The flag also governs the fallback: text that is neither hybrid-36 nor an ordinary integer
    // reads as 0 when errors are off.
    EXPECT_EQ(ParseHybrid36Field("Ab000", 5, PdbError, false), 0);
}
