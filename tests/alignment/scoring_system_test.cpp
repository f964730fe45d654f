/*
 * Checks LoadScoringSystem against the shipped matrix.ini, an absent file, small files written for
 * each case and paths that cannot be read. A load shows its result in three ways: the six scores
 * it sets, the warning it returns (empty when there is none) and the Exception it raises. TempIni
 * gives each text a folder of its own, which the tests remove through the file's parent path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RunTool.h"
#include "alignment/uScoringSystem.h"
#include "platform/Exception.h"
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
    // Six starting values, none of them a default, so that a field the load left alone would show.
    TScoringSystem s{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(LoadScoringSystem(s, "/nonexistent-colmark/matrix.ini"),
              "scoring file '/nonexistent-colmark/matrix.ini' not found; every score is then 2147483647 and "
              "the alignment of the chains is meaningless");
    ExpectScoring(s, 2147483647, 2147483647, 0, 0, 2147483647, -2147483647);
}

// A file that is there but gives every default says why; one that cannot be read is an error.
TEST(ScoringSystem, FileWithoutTheSectionIsWarnedAboutAndAnUnreadableOneRaises)
{
    const std::string meaningless =
        "; every score is then 2147483647 and the alignment of the chains is meaningless";
    // An empty second string means no warning. A UTF-8 byte order mark and bare CR line ends still
    // let the section be found. The UTF-16 text is given its length of 8, since a string made from
    // the pointer alone would end at the first zero byte, after 3.
    const std::pair<std::string, std::string> cases[] = {
        {"[ID_Matrix]\nEqual=5\n", ""},
        {"\xEF\xBB\xBF[id_matrix]\rEqual=5\r", ""},
        {"[idmatrix]\nEqual=5\n", "has no [id_matrix] section"},
        {"Equal=5\n", "has no [id_matrix] section"},
        {"", "has no [id_matrix] section"},
        {std::string("\xFF\xFE[\0i\0d\0", 8),
         "is UTF-16 text, which is not read (save it as UTF-8 or ASCII)"},
    };
    for (const auto& [text, problem] : cases) {
        const std::string path = TempIni(text);
        TScoringSystem s;
        EXPECT_EQ(LoadScoringSystem(s, path),
                  problem.empty() ? "" : "scoring file '" + path + "' " + problem + meaningless);
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
    const std::string dir = MakeTempDir("matrix");
    std::filesystem::create_directory(dir + "/matrix.ini");
    // The link opens, but its first read fails because nothing is mapped at address 0 of the
    // process, so the error comes from reading and not from opening.
    std::filesystem::create_symlink("/proc/self/mem", dir + "/eio.ini");
    for (const auto& [name, cause] : {std::pair<std::string, std::string>{"matrix.ini", "Is a directory"},
                                      {"eio.ini", "Input/output error"}}) {
        TScoringSystem s;
        try {
            LoadScoringSystem(s, dir + "/" + name);
            ADD_FAILURE() << name << " was read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "scoring file '" + dir + "/" + name + "' cannot be read: " + cause);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(ScoringSystem, PartialMalformedAndHexValues)
{
    // Section and key names match in either case, and GapExists under [other] does not count. 0x10
    // and $10 both give 16, 1.5 and word leave the defaults, and -4 is kept.
    std::string path = TempIni(
        "[other]\nGapExists=9\n"
        "[ID_MATRIX]\nequal=0x10\nNotEqual=$10\nGapExtend=1.5\nFlangGapExists=word\nFlangGapExtend=-4\n");
    TScoringSystem s;
    LoadScoringSystem(s, path);
    ExpectScoring(s, 2147483647, 2147483647, 0, -4, 16, 16);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace
