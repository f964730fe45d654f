/*
 * Pins the residue table's order through its lookups by name and by letter, with -1 as the index
 * of an unknown residue. The letter string and the name table share one index, so moving an entry
 * in one breaks the other.
 */
#include <gtest/gtest.h>

#include "structure/uAANames.h"

TEST(ResidueNamesTest, IndexOfName)
{
    EXPECT_EQ(ResidueIndexOfName("ALA"), 0);
    EXPECT_EQ(ResidueIndexOfName("ala"), 0);
    EXPECT_EQ(ResidueIndexOfName("ALAX"), 0);  // three characters compared
    EXPECT_EQ(ResidueIndexOfName("VAL"), 19);
    EXPECT_EQ(ResidueIndexOfName(""), -1);
    EXPECT_EQ(ResidueIndexOfName("G"), -1);
    // One-letter nucleotide names match in their right-aligned, three-character form, so "G" alone
    // gives -1.
    EXPECT_EQ(ResidueIndexOfName("  G"), 20);
    EXPECT_EQ(ResidueIndexOfName(" +g"), 25);
    EXPECT_EQ(ResidueIndexOfName(" +U"), 29);
    EXPECT_EQ(ResidueIndexOfName("DA"), -1);
    EXPECT_EQ(ResidueIndexOfName("HOH"), -1);
    EXPECT_EQ(ResidueIndexOfName("AL"), -1);
}

TEST(ResidueNamesTest, IndexOfLetterAndThreeLetterName)
{
    EXPECT_EQ(ResidueLetters, "ARDNCQEGHILKMFPSTWYVGCATUgcatu");
    struct Case {
        char Letter;
        int Index;
        const char* Name;
    };
    // G, C, A and T occur twice in the string and the first hit wins: 'G' gives 7 (GLY), not 20.
    // An exact match goes before a change of case, so 'g' is 25 while 'l', absent in lower case,
    // falls back to L at 10.
    for (Case c : {Case{'G', 7, "GLY"}, Case{'C', 4, "CYS"}, Case{'A', 0, "ALA"}, Case{'T', 16, "THR"},
                   Case{'U', 24, "  U"}, Case{'g', 25, " +G"}, Case{'c', 26, " +C"}, Case{'a', 27, " +A"},
                   Case{'t', 28, " +T"}, Case{'u', 29, " +U"}, Case{'l', 10, "LEU"}, Case{'w', 17, "TRP"},
                   Case{'X', -1, "XXX"}, Case{'-', -1, "XXX"}, Case{'\0', -1, "XXX"}, Case{'b', -1, "XXX"}}) {
        EXPECT_EQ(ResidueIndexOfLetter(c.Letter), c.Index) << c.Letter;
        EXPECT_EQ(ThreeLetterName(c.Letter), c.Name) << c.Letter;
    }
    for (std::size_t i = 0; i < ResidueNames.size(); ++i) EXPECT_EQ(ResidueNames[i].size(), 3u);
}
