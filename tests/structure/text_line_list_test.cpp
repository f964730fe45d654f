/*
 * Fills a list of text lines in two ways and compares the result line by line. Lines are either
 * appended, whole or in pieces, or marked off by offsets in a shared string that the list borrows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "structure/uTextLineList.h"

TEST(TextLineListTest, LinesKeepTheirTextAndEmptyLines)
{
    TTextLineList lines;
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.size(), 0u);
    lines.push_back("ATOM");
    lines.push_back("");
    // Pieces collect in an open line that counts only after EndLine, so "HET" and "ATM" become the
    // one line "HETATM".
    lines.AppendToOpenLine("HET");
    EXPECT_EQ(lines.size(), 2u);  // the open line is no line yet
    EXPECT_EQ(lines.OpenLineSize(), 3u);
    lines.AppendToOpenLine("ATM");
    lines.EndLine();
    lines.push_back(std::string_view("a\0b", 3));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ATOM");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "HETATM");
    EXPECT_EQ(lines[3], std::string_view("a\0b", 3));
    EXPECT_EQ(std::vector<std::string_view>(lines.begin(), lines.end()),
              (std::vector<std::string_view>{"ATOM", "", "HETATM", std::string_view("a\0b", 3)}));
    EXPECT_EQ(lines, (TTextLineList{"ATOM", "", "HETATM", std::string_view("a\0b", 3)}));
    EXPECT_NE(lines, (TTextLineList{"ATOM", "", "HETATM"}));
    EXPECT_NE(lines, (TTextLineList{"ATOM", "", "HETAT", std::string_view("a\0b", 3)}));

    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.OpenLineSize(), 0u);
    EXPECT_EQ(lines.begin(), lines.end());
    lines.push_back("again");
    EXPECT_EQ(lines, TTextLineList{"again"});
}

TEST(TextLineListTest, BorrowedLinesLeaveOutTheirLineEndsAndOutliveTheOriginalList)
{
    auto text = std::make_shared<const std::string>("ATOM\r\n\rHET\nEND");
    TTextLineList lines;
    lines.push_back("dropped");
    lines.Borrow(text, *text, 4);
    // Each number is where the next line starts: 6 lies behind CR LF, 7 behind the lone CR, 11
    // behind the LF. 14 is the text's size, as "END" has no line end.
    for (std::size_t next : {6u, 7u, 11u, 14u}) lines.EndBorrowedLine(next);
    EXPECT_TRUE(lines.Borrowed());
    const TTextLineList copy = lines;
    lines.clear();
    EXPECT_FALSE(lines.Borrowed());
    EXPECT_EQ(copy, (TTextLineList{"ATOM", "", "HET", "END"}));
}
