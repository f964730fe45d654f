/*
 * Turns letters into small codes and provides a square score table indexed by two such codes,
 * along with the gap costs that go with it. Both lookup tables are built together on first use and
 * then shared read-only by all callers. A caller codes its texts with Blosum62Code and reads
 * scores through Blosum62Table. The scoring is also chosen here by name.
 */
#include "alignment/uBlosum62.h"

#include <array>

#include "platform/Exception.h"

namespace {

// The order fixes both the codes and the rows and columns of Scores; a change here must be made in
// Scores, LetterCount and CodeOfX too.
constexpr const char* Letters = "ARNDCQEGHILKMFPSTWYVBZX*";
constexpr std::int32_t LetterCount = 24;
// X stands at index 22, and codes are one higher than the index because 0 is the end marker.
constexpr std::uint8_t CodeOfX = 23;

// Henikoff and Henikoff's BLOSUM62 in half bits, in the order of Letters.
constexpr std::int8_t Scores[LetterCount][LetterCount] = {
    {4, -1, -2, -2, 0, -1, -1, 0, -2, -1, -1, -1, -1, -2, -1, 1, 0, -3, -2, 0, -2, -1, 0, -4},
    {-1, 5, 0, -2, -3, 1, 0, -2, 0, -3, -2, 2, -1, -3, -2, -1, -1, -3, -2, -3, -1, 0, -1, -4},
    {-2, 0, 6, 1, -3, 0, 0, 0, 1, -3, -3, 0, -2, -3, -2, 1, 0, -4, -2, -3, 3, 0, -1, -4},
    {-2, -2, 1, 6, -3, 0, 2, -1, -1, -3, -4, -1, -3, -3, -1, 0, -1, -4, -3, -3, 4, 1, -1, -4},
    {0, -3, -3, -3, 9, -3, -4, -3, -3, -1, -1, -3, -1, -2, -3, -1, -1, -2, -2, -1, -3, -3, -2, -4},
    {-1, 1, 0, 0, -3, 5, 2, -2, 0, -3, -2, 1, 0, -3, -1, 0, -1, -2, -1, -2, 0, 3, -1, -4},
    {-1, 0, 0, 2, -4, 2, 5, -2, 0, -3, -3, 1, -2, -3, -1, 0, -1, -3, -2, -2, 1, 4, -1, -4},
    {0, -2, 0, -1, -3, -2, -2, 6, -2, -4, -4, -2, -3, -3, -2, 0, -2, -2, -3, -3, -1, -2, -1, -4},
    {-2, 0, 1, -1, -3, 0, 0, -2, 8, -3, -3, -1, -2, -1, -2, -1, -2, -2, 2, -3, 0, 0, -1, -4},
    {-1, -3, -3, -3, -1, -3, -3, -4, -3, 4, 2, -3, 1, 0, -3, -2, -1, -3, -1, 3, -3, -3, -1, -4},
    {-1, -2, -3, -4, -1, -2, -3, -4, -3, 2, 4, -2, 2, 0, -3, -2, -1, -2, -1, 1, -4, -3, -1, -4},
    {-1, 2, 0, -1, -3, 1, 1, -2, -1, -3, -2, 5, -1, -3, -1, 0, -1, -3, -2, -2, 0, 1, -1, -4},
    {-1, -1, -2, -3, -1, 0, -2, -3, -2, 1, 2, -1, 5, 0, -2, -1, -1, -1, -1, 1, -3, -1, -1, -4},
    {-2, -3, -3, -3, -2, -3, -3, -3, -1, 0, 0, -3, 0, 6, -4, -2, -2, 1, 3, -1, -3, -3, -1, -4},
    {-1, -2, -2, -1, -3, -1, -1, -2, -2, -3, -3, -1, -2, -4, 7, -1, -1, -4, -3, -2, -2, -1, -2, -4},
    {1, -1, 1, 0, -1, 0, 0, 0, -1, -2, -2, 0, -1, -2, -1, 4, 1, -3, -2, -2, 0, 0, 0, -4},
    {0, -1, 0, -1, -1, -1, -1, -2, -2, -1, -1, -1, -1, -2, -1, 1, 5, -2, -2, 0, -1, -1, 0, -4},
    {-3, -3, -4, -4, -2, -2, -3, -2, -2, -3, -2, -3, -1, 1, -4, -3, -2, 11, 2, -3, -4, -3, -2, -4},
    {-2, -2, -2, -3, -2, -1, -2, -3, 2, -1, -1, -2, -1, 3, -3, -2, -2, 2, 7, -1, -3, -2, -1, -4},
    {0, -3, -3, -3, -1, -2, -2, -3, -3, 3, 1, -2, 1, -1, -2, -2, 0, -3, -1, 4, -3, -2, -1, -4},
    {-2, -1, 3, 4, -3, 0, 1, -1, 0, -3, -4, 0, -3, -3, -2, 0, -1, -4, -3, -3, 4, 1, -1, -4},
    {-1, 0, 0, 1, -3, 3, 4, -2, 0, -3, -3, 1, -1, -3, -1, 0, -1, -3, -2, -2, 1, 4, -1, -4},
    {0, -1, -1, -1, -2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -2, 0, 0, -2, -1, -1, -1, -1, -1, -4},
    {-4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, 1},
};

struct iTCodes {
    std::array<std::uint8_t, 256> OfLetter{};
    std::array<std::int32_t, Blosum62Side * Blosum62Side> Table{};
    iTCodes()
    {
        // The fill comes first, so that the marker and the known letters overwrite it. What stays,
        // such as 'J', 'U' or '-', scores as X.
        OfLetter.fill(CodeOfX);
        OfLetter[0] = 0;
        for (std::int32_t i = 0; i < LetterCount; ++i) {
            const auto upper = static_cast<unsigned char>(Letters[i]);
            OfLetter[upper] = static_cast<std::uint8_t>(i + 1);
            // Only letters have a lower case: without this test '*' (42) would also claim 42 + 32
            // = 74, which is 'J'.
            if (upper >= 'A' && upper <= 'Z')
                OfLetter[upper + ('a' - 'A')] = static_cast<std::uint8_t>(i + 1);
            // A against R has i = 0 and j = 1, so its -1 goes to 1 * 32 + 2 = 34. Row 0 and column
            // 0 stay zero for the marker.
            for (std::int32_t j = 0; j < LetterCount; ++j)
                Table[static_cast<std::size_t>((i + 1) * Blosum62Side + j + 1)] = Scores[i][j];
        }
    }
};

const iTCodes& Codes()
{
    // A local static is built once, on the first call, even when several threads make it, so the
    // pointer from Blosum62Table stays valid while the program runs.
    static const iTCodes codes;
    return codes;
}

}  // namespace

std::uint8_t Blosum62Code(char letter)
{
    // The cast keeps a char above 127 from becoming a negative index.
    return Codes().OfLetter[static_cast<unsigned char>(letter)];
}

const std::int32_t* Blosum62Table()
{
    return Codes().Table.data();
}

// With these costs an inner gap of 3 columns costs 11 + 3 = 14.
TScoringSystem Blosum62Scoring()
{
    TScoringSystem s;
    s.GapExists = 11;
    s.GapExtend = 1;
    s.FlangGapExists = 0;
    s.FlangGapExtend = 0;
    s.Matrix = TScoringMatrix::Blosum62;
    return s;
}

// Must list the same names as ScoringNamed. The comparison is exact, so "BLOSUM62" is refused by
// both.
bool IsScoringName(const std::string& name)
{
    return name == "identity" || name == "blosum62";
}

TScoringSystem ScoringNamed(const std::string& name, const TScoringSystem& identity)
{
    if (name == "identity") return identity;
    if (name == "blosum62") return Blosum62Scoring();
    throw Exception("unknown scoring '" + name + "' (choose identity or blosum62)");
}
