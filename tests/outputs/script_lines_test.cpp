/*
 * Checks the text of single RasMol script lines by comparing the strings returned by the builder
 * functions with literal expected commands. Residue and atom-range selections are checked on their
 * own and inside the define lines that add them to a column's set, followed by the empty-set,
 * union and load lines and the fixed viewing blocks. Nothing is written to disk and no viewer
 * runs, so a change in spacing or letter case alone fails a test.
 */
#include <gtest/gtest.h>

#include "outputs/uScriptLines.h"

namespace {

TEST(ScriptLines, MarkedLineParts)
{
    struct Case {
        std::int32_t k;
        char letter;
        std::int32_t number;
        char chain;
        std::int32_t model;
        const char* expected;
    };
    // Model -1 leaves out the slash suffix while 0 and other negatives are printed; chain '-'
    // leaves out the colon part, but a blank chain keeps it, giving "ALA1: ".
    const Case cases[] = {
        {7, 'k', 125, 'B', -1, "define col7 col7 or LYS125:B"},
        {7, 'k', 125, 'B', 2, "define col7 col7 or LYS125:B/2"},
        {7, 'k', 125, '-', -1, "define col7 col7 or LYS125"},
        {7, 'k', 125, '-', 0, "define col7 col7 or LYS125/0"},
        {12, 'k', -3, 'b', -1, "define col12 col12 or LYS-3:b"},  // chain exactly as configured
        {1, 'a', 1, ' ', -1, "define col1 col1 or ALA1: "},
        {1, 'c', 1, '-', -1, "define col1 col1 or CYS1"},  // looked up from the upper-case letter
        {1, 'g', 1, '-', -1, "define col1 col1 or GLY1"},
        {1, 't', 1, '-', -1, "define col1 col1 or THR1"},
        {1, 'u', 1, '-', -1, "define col1 col1 or   U1"},  // the table's entry, blanks included
        {1, 'x', 1, '-', -1, "define col1 col1 or XXX1"},
        {3, 'w', 2147483647, 'A', -2147483647, "define col3 col3 or TRP2147483647:A/-2147483647"},
    };
    // With an empty name, the residue name comes from the one-letter code alone.
    for (const Case& c : cases)
        EXPECT_EQ(MarkedLine(c.k, c.letter, "", c.number, c.chain, c.model), c.expected) << c.expected;
}

TEST(ScriptLines, MarkedLineNamesModifiedResiduesByTheirOwnName)
{
    struct Case {
        char letter;
        const char* name;
        const char* expected;
    };
    // A name holding a digit gets brackets, and lower case is raised, so "sep" gives SEP. Blanks
    // are dropped from " DT" but kept in "  U", which is the table's own entry.
    const Case cases[] = {
        {'m', "MSE", "define col4 col4 or MSE123:A"},    // MET123:A would select nothing
        {'k', "M3L", "define col4 col4 or [M3L]123:A"},  // RasMol reads M3L123 as a syntax error
        {'s', "sep", "define col4 col4 or SEP123:A"},
        {'x', "0AF", "define col4 col4 or [0AF]123:A"},
        {'m', "MET", "define col4 col4 or MET123:A"},  // table names keep today's form
        {'m', "met", "define col4 col4 or MET123:A"},
        {'u', "  U", "define col4 col4 or   U123:A"},
        // Deoxynucleotides by their own names: their letters would give ALA, CYS, GLY, THR, ILE.
        {'a', "DA", "define col4 col4 or DA123:A"},
        {'c', "DC", "define col4 col4 or DC123:A"},
        {'i', "DI", "define col4 col4 or DI123:A"},
        {'t', " DT", "define col4 col4 or DT123:A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkedLine(4, c.letter, c.name, 123, 'A', -1), c.expected) << c.name;
}

TEST(ScriptLines, MmcifLoadAndAtomRanges)
{
    EXPECT_EQ(LoadLine("x.cif.gz", true), "load cif x.cif.gz");
    EXPECT_EQ(LoadLine("x.pdb"), "load x.pdb");
    EXPECT_EQ(MarkedSelectionLine(5, AtomRangeSelection(187, 197)),
              "define col5 col5 or (atomno>=187 and atomno<=197)");
    // Equal ends collapse to a single equality test instead of a range, and negative serial
    // numbers pass through.
    EXPECT_EQ(AtomRangeSelection(-4, -4), "atomno=-4");
    EXPECT_EQ(ResidueSelection('k', "", 12, 'A', 2), "LYS12:A/2");
}

TEST(ScriptLines, FixedBlocksForColumnTwelveAndTheUnionName)
{
    // Each define that extends a set names that same set, so the "none" line has to come earlier
    // in a script to give it a starting value.
    EXPECT_EQ(EmptyColumnLine(12), "define col12 none");
    EXPECT_EQ(UnionLine("align", 12), "define align align or col12");
    EXPECT_EQ(UnionLine("aligned", 3), "define aligned aligned or col3");
    EXPECT_EQ(EmptyUnionLine("align"), "define align none");
    EXPECT_EQ(LoadLine("2hhb.pdb"), "load 2hhb.pdb");
    std::vector<std::string> tour{
        "select col12 and *.ca", "cpk 80", "color red", "echo col12", "pause", "cpk off", "color green"};
    // The last two commands undo the highlight, so each column's spheres vanish before the next
    // step.
    EXPECT_EQ(ColumnTourLines(12), tour);
    std::vector<std::string> overview{"restrict none", "select align", "center selected", "backbone 40",
                                      "color white"};
    EXPECT_EQ(OverviewLines("align"), overview);
    std::vector<std::string> final{
        "select all",   "backbone",    "color white", "select *.ca",           "cpk 40",
        "select align", "backbone 40", "color green", "select align and *.ca", "cpk 80"};
    // Order matters: each command acts on the latest selection, so the aligned residues' green and
    // larger spheres must follow the white, size 40 pass over everything.
    EXPECT_EQ(FinalViewLines("align"), final);
}

}  // namespace
