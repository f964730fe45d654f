/*
 * Checks that LoadScoringSystem fills a TScoringSystem from the ID_MATRIX section of an ini file,
 * and that a missing file or unusable value leads to defaults instead of an error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RunTool.h"
#include "alignment/uScoringSystem.h"
#include "platform/FileIO.h"

namespace {

// A matrix.ini of this text in a fresh folder.
std::string TempIni(const std::string& text)
{
    std::string path = MakeTempDir("matrix") + "/matrix.ini";
    WriteWholeFile(path, text);
    return path;
}

void ExpectScoring(const TScoringSystem& s, std::int32_t gx, std::int32_t ge, std::int32_t fx,
                   std::int32_t fe, std::int32_t eq, std::int32_t ne)
{
    EXPECT_EQ(s.GapExists, gx);
    EXPECT_EQ(s.GapExtend, ge);
    EXPECT_EQ(s.FlangGapExists, fx);
    EXPECT_EQ(s.FlangGapExtend, fe);
    EXPECT_EQ(s.Equal, eq);
    EXPECT_EQ(s.NotEqual, ne);
}

TEST(ScoringSystem, ShippedMatrixFile)
{
    TScoringSystem s;
    LoadScoringSystem(s, std::string(COLMARK_TEST_DATA) + "/../../matrix.ini");
    ExpectScoring(s, 3, 1, 0, 0, 5, -3);
}

TEST(ScoringSystem, MissingFileGivesEveryDefaultAndOverwritesOldValues)
{
    // None of these values is a default, so one left in place would show.
    TScoringSystem s{1, 2, 3, 4, 5, 6};
    LoadScoringSystem(s, "/nonexistent-colmark/matrix.ini");
    ExpectScoring(s, 2147483647, 2147483647, 0, 0, 2147483647, -2147483647);
}

TEST(ScoringSystem, PartialMalformedAndHexValues)
{
    // GapExists stands only in another section, and '1.5' and 'word' are not whole numbers, so
    // these three take defaults. '0x10' and '$10' both read as 16, and 'equal' shows that key case
    // does not matter.
    std::string path = TempIni(
        "[other]\nGapExists=9\n"
        "[ID_MATRIX]\nequal=0x10\nNotEqual=$10\nGapExtend=1.5\nFlangGapExists=word\nFlangGapExtend=-4\n");
    TScoringSystem s;
    LoadScoringSystem(s, path);
    ExpectScoring(s, 2147483647, 2147483647, 0, -4, 16, 16);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace
