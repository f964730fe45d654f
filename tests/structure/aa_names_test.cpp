/*
 * Pins the residue tables: the row found from a residue name or a one-letter code, and the
 * three-character name found from a letter. Names and letters share one row number, so the
 * expected numbers also fix the order of the rows; -1 means no match.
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
    // Blanks are part of these names: "  G" is row 20, while the bare "G" above matches nothing.
    EXPECT_EQ(ResidueIndexOfName("  G"), 20);
    EXPECT_EQ(ResidueIndexOfName(" +g"), 25);
    EXPECT_EQ(ResidueIndexOfName(" +U"), 29);
    EXPECT_EQ(ResidueIndexOfName("HOH"), -1);
    EXPECT_EQ(ResidueIndexOfName("AL"), -1);
}

// Deoxynucleotides as today's PDB and mmCIF name them, with or without PDB's leading blank.
TEST(ResidueNamesTest, DeoxynucleotidesAreNucleotideLetters)
{
    struct Case {
        const char* Name;
        int Index;
    };
    for (Case c : {Case{"DA", 30}, Case{" DA", 30}, Case{"da", 30}, Case{"DC", 31}, Case{"DG", 32},
                   Case{"DT", 33}, Case{"DI", 34}, Case{" DU", 35}, Case{"D", -1}, Case{"DX", -1},
                   Case{"DAX", -1}, Case{"  DA", -1}, Case{"DN", -1}})
        EXPECT_EQ(ResidueIndexOfName(c.Name), c.Index) << c.Name;
    EXPECT_EQ(ResidueLetters.substr(FirstDeoxyNucleotide), "acgtiu");
    // A lookup by letter still gives the older rows, and i stays isoleucine.
    EXPECT_EQ(ResidueIndexOfLetter('a'), 27);
    EXPECT_EQ(ResidueIndexOfLetter('i'), 9);
}

TEST(ResidueNamesTest, IndexOfLetterAndThreeLetterName)
{
    EXPECT_EQ(ResidueLetters, "ARDNCQEGHILKMFPSTWYVGCATUgcatuacgtiu");
    struct Case {
        char Letter;
        int Index;
        const char* Name;
    };
    // Capital G, C, A and T give the amino acid rows, though the same letters stand again at rows
    // 20 to 23; U has no amino acid row and gives 24. Lower-case l and w have no row of their own
    // and fall back to the capital's.
    for (Case c : {Case{'G', 7, "GLY"}, Case{'C', 4, "CYS"}, Case{'A', 0, "ALA"}, Case{'T', 16, "THR"},
                   Case{'U', 24, "  U"}, Case{'g', 25, " +G"}, Case{'c', 26, " +C"}, Case{'a', 27, " +A"},
                   Case{'t', 28, " +T"}, Case{'u', 29, " +U"}, Case{'l', 10, "LEU"}, Case{'w', 17, "TRP"},
                   Case{'X', -1, "XXX"}, Case{'-', -1, "XXX"}, Case{'\0', -1, "XXX"}, Case{'b', -1, "XXX"}}) {
        EXPECT_EQ(ResidueIndexOfLetter(c.Letter), c.Index) << c.Letter;
        EXPECT_EQ(ThreeLetterName(c.Letter), c.Name) << c.Letter;
    }
    for (std::size_t i = 0; i < ResidueNames.size(); ++i) EXPECT_EQ(ResidueNames[i].size(), 3u);
}
