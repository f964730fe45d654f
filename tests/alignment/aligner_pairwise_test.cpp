// The pairwise aligner: worked examples, and the compact matrix against a plain full matrix
// written straight from the recurrences (12-byte cells, both layers with Dir, Next, Score),
// for every strip kernel this machine runs and with the banded trace back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "alignment/uBlosum62.h"
#include "alignment/uPairwiseAligner.h"
#include "platform/Exception.h"

namespace {

// Arguments follow the order GapExists, GapExtend, FlangGapExists, FlangGapExtend, Equal,
// NotEqual. Matrix is left at its default, so a table scoring is built with Blosum62Scoring
// instead.
TScoringSystem Scoring(std::int32_t gx, std::int32_t ge, std::int32_t fx, std::int32_t fe, std::int32_t eq,
                       std::int32_t ne)
{
    TScoringSystem s;
    s.GapExists = gx;
    s.GapExtend = ge;
    s.FlangGapExists = fx;
    s.FlangGapExtend = fe;
    s.Equal = eq;
    s.NotEqual = ne;
    return s;
}

// A gap of L letters costs 3 + L here and an equal pair earns 5, so one equal pair just pays for a
// gap of two.
const TScoringSystem Worked = Scoring(3, 1, 0, 0, 5, -3);

// The text with the gaps of a list opened in it.
std::string Gapped(const std::string& text, iTGapInfo info)
{
    // Entries stand in the order the trace back added them, which runs from the end of the text to
    // its start, while the loop below needs rising keys. The list is taken by value, so sorting
    // leaves the caller's list alone.
    SortGapInfo(info);
    std::string out;
    std::size_t next = 0;
    for (std::int32_t i = 0; i < info.Count; ++i) {
        // A key counts the letters that stand before its gaps. For "abcd" with 2 gaps at key 2,
        // "ab" is copied first, then "--", and the rest follows after the loop, giving "ab--cd".
        const auto key = static_cast<std::size_t>(info.Entries[i].Key);
        while (next < key && next < text.size()) out += text[next++];
        out.append(static_cast<std::size_t>(info.Entries[i].Gaps), '-');
    }
    out += text.substr(std::min(next, text.size()));
    return out;
}

// The pairing lands in AlignInfos[0], list 0 for a and list 1 for b, so the one slot must be reset
// before each call or gaps of an earlier call could remain. The state stays open to inspection
// afterwards, which several tests use.
std::pair<std::string, std::string> Align(iTAlignerState& state, const TScoringSystem& s,
                                          const std::string& a, const std::string& b)
{
    state.ResetAlignInfos(1);
    state.AlignTexts(s, a, b);
    return {Gapped(a, state.AlignInfos[0][0]), Gapped(b, state.AlignInfos[0][1])};
}

// ---- Plain full-matrix aligner, straight from the recurrences --------------------------

struct RefState {
    // The trace back step taken from this cell and layer: 1 goes left (a gap in A), 0 goes up (a
    // gap in B), 2 goes diagonally, and 3 stays in the cell and only changes layer.
    std::uint8_t Dir = 0;
    // The layer in which the trace back continues after the step.
    std::uint8_t Next = 0;
    std::int32_t Score = 0;
};
struct RefCell {
    RefState Layer[2];  // 0 gap, 1 main
};
// Two bytes and an aligned 32-bit score take 8 bytes with padding, so two layers make 16; packed
// layers of 6 bytes would make 12.
static_assert(sizeof(RefCell) == 16 || sizeof(RefCell) == 12);

// Sums are formed in 64 bits and cut down here because signed 32-bit overflow is undefined in C++,
// and the random setups do overflow. For example 2147483648 becomes -2147483648.
std::int32_t W(std::int64_t v)  // wrap to 32 bits
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Run fills M row by row, then the last column and last row, picks the best end cell and walks
// back from it, writing gap lists. Row m and column n stand for the end markers after the texts.
// It favours plainness over speed, since its only job is to be comparable with the recurrences by
// eye.
struct Reference {
    TScoringSystem S;
    std::string A, B;
    std::vector<std::vector<RefCell>> M;  // fresh and zeroed for every call

    // The end marker '\0' goes through the same comparison under identity scoring: two markers
    // earn Equal and a letter against a marker gets NotEqual.
    std::int32_t PS(char x, char y) const
    {
        if (S.Matrix == TScoringMatrix::Blosum62)
            return Blosum62Table()[Blosum62Code(x) * Blosum62Side + Blosum62Code(y)];
        return x == y ? S.Equal : S.NotEqual;
    }
    char AAt(std::size_t i) const { return i < A.size() ? A[i] : '\0'; }
    char BAt(std::size_t j) const { return j < B.size() ? B[j] : '\0'; }

    // Chooses among three candidates for layer l and records both score and step. The third
    // candidate is the diagonal pair in the main layer, but the opening of a gap from the same
    // cell's main score in the gap layer.
    void StoreBest(int i, int j, std::int32_t third, std::int32_t up, std::int32_t left, int l)
    {
        RefState& st = M[i][j].Layer[l];
        // Ties go to left, then up, then third, and this order must stay: the tests compare exact
        // gap lists, not just scores. With third 5, up 7 and left 7 the step is left; with third
        // 7, up 7 and left 3 it is up.
        if (left >= third && left >= up) {
            st = {1, 0, left};
        } else if (up >= third && up >= left) {
            st = {0, 0, up};
        } else {
            // Either way the path continues in the main layer; only the main layer's third
            // candidate also consumes a letter of both texts.
            st = {static_cast<std::uint8_t>(l == 1 ? 2 : 3), 1, third};
        }
    }
    std::int32_t& main(int i, int j) { return M[i][j].Layer[1].Score; }
    std::int32_t& gap(int i, int j) { return M[i][j].Layer[0].Score; }

    // Both texts must hold at least one letter, because A[0] and B[0] are scored at once. The gaps
    // are added to out, so out must start with empty lists.
    void Run(iTGapProfile& lists, iTAlignInfo& out)
    {
        const int m = static_cast<int>(A.size());
        const int n = static_cast<int>(B.size());
        // The costs are widened to 64 bits so that products such as i * fe cannot overflow before
        // W cuts the result.
        const std::int64_t gx = S.GapExists, ge = S.GapExtend, fx = S.FlangGapExists, fe = S.FlangGapExtend;
        M.assign(static_cast<std::size_t>(m + 1), std::vector<RefCell>(static_cast<std::size_t>(n + 1)));
        // The gap layer is closed along the first row and column, so no gap can open straight
        // after a pair that uses the first letter of either text. That is why axxb / ab gives --ab
        // with score -3 + 5 + 5 = 7, although a--b would count 5 - 5 + 5 + 5 = 10.
        gap(0, 0) = MinusInfinity;
        main(0, 0) = PS(A[0], B[0]);
        for (int i = 1; i <= m - 1; ++i) {
            // Pairing A[i] with B[0] leaves i letters of A before B, charged as an end gap. With
            // FX 2 and FE 1, i = 3 costs 5.
            main(i, 0) = W(PS(AAt(i), B[0]) - (fx + i * fe));
            gap(i, 0) = MinusInfinity;
        }
        for (int j = 1; j <= n - 1; ++j) {
            main(0, j) = W(PS(A[0], BAt(j)) - (fx + j * fe));
            gap(0, j) = MinusInfinity;
        }
        // In the cells (m, 0) and (0, n) the texts do not overlap at all, and only the letters
        // after the other text's end are charged: n of B here, m of A in the next line.
        main(m, 0) = W(-(fx + n * fe));
        main(0, n) = W(-(fx + m * fe));
        for (int i = 1; i <= m - 1; ++i)
            for (int j = 1; j <= n - 1; ++j) {
                // Up and left both come from the one gap layer, so a gap in one text may turn into
                // a gap in the other without paying GapExists again.
                const std::int32_t up = W(gap(i - 1, j) - ge);
                const std::int32_t left = W(gap(i, j - 1) - ge);
                // The main layer must be stored before the gap layer, whose third candidate reads
                // main(i, j). Opening costs gx once and each move costs ge, so a gap of L letters
                // costs gx + L * ge, for example 3 + 2 = 5 for two letters under Worked.
                StoreBest(i, j, W(std::int64_t{PS(AAt(i), BAt(j))} + main(i - 1, j - 1)), up, left, 1);
                StoreBest(i, j, W(main(i, j) - gx), up, left, 0);
            }
        for (int i = 1; i <= m - 1; ++i) {
            // Ending at (i, n) leaves m - i letters of A after B's end. With m = 5, i = 2, FX 2
            // and FE 1 the charge is 2 + 2 * 1 = 4.
            const std::int64_t f = fx + std::int64_t{m - 1 - i} * fe;
            // Up is given as Impossible in the last column, as left is in the last row below, so
            // that the path is not meant to run along the edge behind a text's end.
            StoreBest(i, n, W(std::int64_t{PS(AAt(i), '\0')} + main(i - 1, n - 1) - f), Impossible,
                      W(gap(i, n - 1) - ge - f), 1);
        }
        for (int j = 1; j <= n - 1; ++j) {
            const std::int64_t f = fx + std::int64_t{n - 1 - j} * fe;
            StoreBest(m, j, W(std::int64_t{PS('\0', BAt(j))} + main(m - 1, j - 1) - f),
                      W(gap(m - 1, j) - ge - f), Impossible, 1);
        }
        // The corner pairs the two end markers and is reached only diagonally, without an end gap
        // charge; its step is therefore set by hand instead of through StoreBest.
        main(m, n) = W(std::int64_t{PS('\0', '\0')} + main(m - 1, n - 1));
        M[m][n].Layer[1].Dir = 2;
        M[m][n].Layer[1].Next = 1;

        int a = m, b = n;
        // The corner is the starting choice and the comparisons are strict, so it wins ties, then
        // the lowest row of the last column, then the last row. For aaa / a the corner scores 5 +
        // 5 = 10 against 2 in cells (1, 1) and (2, 1), so the last a is paired.
        std::int32_t best = main(m, n);
        for (int i = 0; i <= m - 1; ++i)
            if (main(i, n) > best) {
                best = main(i, n);
                a = i;
                b = n;
            }
        for (int j = 0; j <= n - 1; ++j)
            if (main(m, j) > best) {
                best = main(m, j);
                a = m;
                b = j;
            }
        // Added even when the count is 0, so each list holds its text's length as its first key.
        // At least one of the two counts is 0, since the end cell lies in the last row or column.
        lists.AddGaps(out[0], m, n - b);
        lists.AddGaps(out[1], n, m - a);
        int layer = 1;
        while (a > 0 && b > 0) {
            // The loop stops at row 0 or column 0, so the zeroed steps of those edge cells are
            // never followed.
            const RefState st = M[a][b].Layer[layer];
            switch (st.Dir) {
                case 1:
                    // The letter B[b] faces a gap behind A[a], and a + 1 letters of A precede that
                    // gap. AddGaps sums equal keys, so a run of left moves in one row grows a
                    // single entry.
                    lists.AddGaps(out[0], a + 1, 1);
                    --b;
                    break;
                case 0:
                    lists.AddGaps(out[1], b + 1, 1);
                    --a;
                    break;
                case 2:
                    --a;
                    --b;
                    break;
                default:
                    // Step 3 consumes nothing. It cannot loop, because it occurs only in the gap
                    // layer and leads to the main layer, which has no such step.
                    break;
            }
            layer = st.Next;
        }
        // Whatever is left of one text when the other runs out becomes leading gaps. The key 0 is
        // added to both lists even when nothing is left.
        lists.AddGaps(out[0], 0, b);
        lists.AddGaps(out[1], 0, a);
    }
};

// The reference's pairing of two texts.
struct RefResult {
    Entries Gaps0, Gaps1;
    bool Beyond = false;  // the trace back went through an Impossible candidate (a key beyond a text)
};

// Builds a fresh matrix for the call, so no result can depend on an earlier one.
RefResult RunReference(const TScoringSystem& s, const std::string& a, const std::string& b)
{
    Reference ref{s, a, b, {}};
    iTGapProfile lists;
    iTAlignInfo out;
    ref.Run(lists, out);
    RefResult r{EntriesOf(out[0]), EntriesOf(out[1]), false};
    // A regular key lies between 0 and the text's length. Only a left move in row m, whose
    // candidate is Impossible, can write m + 1, and the same holds for an up move in column n and
    // the second text.
    for (const auto& [Key, Gaps] : r.Gaps0) r.Beyond = r.Beyond || Key > static_cast<std::int32_t>(a.size());
    for (const auto& [Key, Gaps] : r.Gaps1) r.Beyond = r.Beyond || Key > static_cast<std::int32_t>(b.size());
    return r;
}

std::string Describe(const TScoringSystem& s, const std::string& a, const std::string& b)
{
    return a + " / " + b + " GX " + std::to_string(s.GapExists) + " GE " + std::to_string(s.GapExtend) +
           " FX " + std::to_string(s.FlangGapExists) + " FE " + std::to_string(s.FlangGapExtend) + " EQ " +
           std::to_string(s.Equal) + " NE " + std::to_string(s.NotEqual);
}

// Compares the aligner (one state reused for every call, as in the product) with the reference.
void ExpectSame(iTAlignerState& state, const TScoringSystem& s, const std::string& a, const std::string& b,
                const RefResult& ref)
{
    // The reference result comes from the caller, so one slow full-matrix run serves the states of
    // every kernel.
    state.ResetAlignInfos(1);
    state.AlignTexts(s, a, b);
    EXPECT_EQ(EntriesOf(state.AlignInfos[0][0]), ref.Gaps0)
        << Describe(s, a, b) << " kernel " << static_cast<int>(state.UsedKernel) << " band "
        << state.UsedBandRows;
    EXPECT_EQ(EntriesOf(state.AlignInfos[0][1]), ref.Gaps1)
        << Describe(s, a, b) << " kernel " << static_cast<int>(state.UsedKernel) << " band "
        << state.UsedBandRows;
}

// Returns whether the trace back went through an Impossible candidate.
bool ExpectSameAsReference(iTAlignerState& state, const TScoringSystem& s, const std::string& a,
                           const std::string& b)
{
    const RefResult ref = RunReference(s, a, b);
    ExpectSame(state, s, a, b, ref);
    return ref.Beyond;
}

// Every kernel this build and processor run, the plain definition first.
std::vector<iTDpKernel> Kernels()
{
    // The order matters: plain comes first and the 16-bit kernels last, so tests can look at
    // back() to learn whether this machine has one.
    std::vector<iTDpKernel> out;
    for (iTDpKernel k : {iTDpKernel::Plain, iTDpKernel::Sse2, iTDpKernel::Avx2Short, iTDpKernel::Avx512Short})
        if (DpKernelAvailable(k)) out.push_back(k);
    return out;
}

// A fresh state that aligned the texts with kernel k.
std::unique_ptr<iTAlignerState> AlignedWith(iTDpKernel k, const TScoringSystem& s, const std::string& a,
                                            const std::string& b)
{
    // The state is handed back whole because callers read its moves, end scores, UsedKernel and
    // UsedBandRows as well as the gap lists.
    auto state = std::make_unique<iTAlignerState>();
    state->Kernel = k;
    state->ResetAlignInfos(1);
    state->AlignTexts(s, a, b);
    return state;
}

// Every inner move (where neither used bands), the end scores and the pairing of state equal
// those of plain.
void ExpectPlainMoves(const iTAlignerState& plain, const iTAlignerState& state, const TScoringSystem& s,
                      const std::string& a, const std::string& b)
{
    const auto m = static_cast<std::int32_t>(a.size());
    const auto n = static_cast<std::int32_t>(b.size());
    if (plain.UsedBandRows == 0 && state.UsedBandRows == 0) {
        // Mismatches are counted and reported once; a check per cell could print many thousands of
        // failures for one broken strip. The loops skip row 0 and column 0, which have no inner
        // moves.
        int wrong = 0;
        for (std::int32_t i = 1; i < m; ++i)
            for (std::int32_t j = 1; j < n; ++j) wrong += state.InnerMoves(i, j) != plain.InnerMoves(i, j);
        EXPECT_EQ(wrong, 0) << Describe(s, a, b) << " kernel " << static_cast<int>(state.Kernel);
    }
    EXPECT_EQ(state.NWMatrix.EndColumn, plain.NWMatrix.EndColumn) << Describe(s, a, b);
    EXPECT_EQ(state.NWMatrix.EndRow, plain.NWMatrix.EndRow) << Describe(s, a, b);
    EXPECT_EQ(EntriesOf(state.AlignInfos[0][0]), EntriesOf(plain.AlignInfos[0][0])) << Describe(s, a, b);
    EXPECT_EQ(EntriesOf(state.AlignInfos[0][1]), EntriesOf(plain.AlignInfos[0][1])) << Describe(s, a, b);
}

}  // namespace

TEST(AlignerPairwise, WorkedExamples)
{
    struct Case {
        std::string A, B, GappedA, GappedB;
    };
    const Case cases[] = {
        {"a", "a", "a", "a"},
        {"ab", "b", "ab", "-b"},
        {"axxb", "ab", "axxb", "--ab"},
        {"abcd", "abxxcd", "ab--cd", "abxxcd"},
        {"abxxcd", "abcd", "abxxcd", "ab--cd"},
        {"abcdef", "cdef", "abcdef", "--cdef"},
        {"abcdef", "abcd", "abcdef", "abcd--"},
        {"acdefgh", "cdxefg", "acd-efgh", "-cdxefg-"},
        {"abc", "xyz", "---abc", "xyz---"},
        {"aaa", "a", "aaa", "--a"},
    };
    iTAlignerState state;
    // For abcd / abxxcd the four equal letters earn 20, the gap of two costs 5 and the end markers
    // add 5, so the corner scores 20. The trace back goes left twice in row 1, which puts both
    // gaps at key 2.
    for (const Case& c : cases) {
        const auto [GA, GB] = Align(state, Worked, c.A, c.B);
        EXPECT_EQ(GA, c.GappedA) << c.A << " / " << c.B;
        EXPECT_EQ(GB, c.GappedB) << c.A << " / " << c.B;
        EXPECT_EQ(state.AlignInfoCount, 1);
    }
    // With costly end gaps the corner wins and no gap is placed.
    const auto [GA, GB] = Align(state, Scoring(3, 1, 2, 1, 5, -3), "abc", "xyz");
    // The cells (0, 3) and (3, 0) now score -(2 + 3 * 1) = -5, below the corner's -4, which comes
    // from three unequal pairs and the end markers: -9 + 5.
    EXPECT_EQ(GA, "abc");
    EXPECT_EQ(GB, "xyz");
}

TEST(AlignerPairwise, EndCellScoresAndListsOfOneLetter)
{
    iTAlignerState state;
    state.ResetAlignInfos(1);
    state.AlignTexts(Worked, "a", "a");
    EXPECT_EQ(state.NWMatrix.EndRow[1], 10);  // the corner: both letters and both end markers
    // Both lists hold the key 0 and their text's length.
    EXPECT_EQ(EntriesOf(state.AlignInfos[0][0]), (Entries{{1, 0}, {0, 0}}));
    EXPECT_EQ(EntriesOf(state.AlignInfos[0][1]), (Entries{{1, 0}, {0, 0}}));

    // abc / xyz: the end cell (0, n) scores 0 and beats the corner's -4.
    state.ResetAlignInfos(1);
    state.AlignTexts(Worked, "abc", "xyz");
    EXPECT_EQ(state.NWMatrix.EndColumn[0], 0);
    EXPECT_EQ(state.NWMatrix.EndRow[3], -4);
}

TEST(AlignerPairwise, EmptyTextFailsBeforeAnythingChanges)
{
    // The state is new, so the zeros checked below show that a refused call stored neither a
    // matrix nor the scoring.
    iTAlignerState state;
    state.ResetAlignInfos(1);
    for (const auto& [A, B] : {std::pair<std::string, std::string>{"", "a"}, {"a", ""}, {"", ""}}) {
        try {
            state.AlignTexts(Worked, A, B);
            FAIL() << "no failure";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "An empty sequence does not allowed in the alignment");
        }
        EXPECT_EQ(state.AlignInfoCount, 0);
        EXPECT_EQ(state.NWMatrix.Rows, 0);
        EXPECT_EQ(state.Scores.Equal, 0);
    }
}

TEST(AlignerPairwise, MatrixGrowsOnlyWhenTooSmall)
{
    iTAlignerState state;
    Align(state, Worked, "abcdef", "abc");
    // One row and one column more than the letters: 6 + 1 and 3 + 1.
    EXPECT_EQ(state.NWMatrix.Rows, 7);
    EXPECT_EQ(state.NWMatrix.Cols, 4);
    Align(state, Worked, "abcdefgh", "abcde");
    EXPECT_EQ(state.NWMatrix.Rows, 9);
    EXPECT_EQ(state.NWMatrix.Cols, 6);
    // Kept only to compare addresses, to show that the next call reuses the same storage.
    const std::uint32_t* storage = state.NWMatrix.Moves.get();
    const auto [GA, GB] = Align(state, Worked, "abcd", "abxcd");
    EXPECT_EQ(state.NWMatrix.Moves.get(), storage);
    // Rows tells the size allocated, not the size in use: abcd / abxcd needs 5 by 6 and fits into
    // 9 by 6.
    EXPECT_EQ(state.NWMatrix.Rows, 9);
    EXPECT_EQ(GA, "ab-cd");
    EXPECT_EQ(GB, "abxcd");
    // More columns but fewer rows: reallocated to exactly the size asked for.
    Align(state, Worked, "ab", "abcdefghij");
    EXPECT_EQ(state.NWMatrix.Rows, 3);
    EXPECT_EQ(state.NWMatrix.Cols, 11);
}

TEST(AlignerPairwise, ImpossibleCandidateInEndColumnGivesKeyBeyondText)
{
    // Chosen so that the end cell (1, 1) scores Impossible through its up move.
    iTAlignerState state;
    // With these values the diagonal candidate of cell (1, 1) wraps to -2147483648, the least
    // 32-bit value, so Impossible cannot lose to it.
    const TScoringSystem s = Scoring(0, -1073741823, -2147483647 - 1, 0, -2147483647 - 1, -2147483647 - 1);
    state.ResetAlignInfos(1);
    state.AlignTexts(s, "ab", "x");
    // The second text has one letter, so its regular keys are 0 and 1. The up move out of cell (1,
    // 1) writes key 1 + 1 = 2.
    EXPECT_EQ(state.GapsAt(state.AlignInfos[0][1], 2), 1);
    EXPECT_TRUE(ExpectSameAsReference(state, s, "ab", "x"));
}

TEST(AlignerPairwise, SameAsFullMatrixOnRandomTexts)
{
    // Written as a difference because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    const std::int32_t min = -2147483647 - 1;
    const std::int32_t values[] = {0,          1,           2,          3,           5,          -1,
                                   -3,         7,           100,        -100,        1073741823, -1073741823,
                                   1073741824, -1073741824, 2147483647, -2147483647, min};
    std::mt19937 rng(20240611);
    // About one draw in four is any 32-bit number; the others come from the small and limit values
    // above, where ties and wrapping are likeliest.
    auto pick = [&]() -> std::int32_t {
        if (rng() % 4 == 0) return static_cast<std::int32_t>(rng());
        return values[rng() % std::size(values)];
    };
    auto text = [&](int maxLen, int alphabet) {
        // The length runs from 1 to maxLen, since empty texts are refused. An alphabet of one
        // letter gives texts of equal letters, full of ties.
        std::string t(1 + rng() % static_cast<unsigned>(maxLen), 'a');
        for (char& c : t) c = static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet));
        return t;
    };
    std::vector<TScoringSystem> setups = {
        Worked,
        Scoring(2147483647, 2147483647, 0, 0, 2147483647, -2147483647),  // every key missing
        Scoring(min, min, min, min, min, min),
        Scoring(2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647),
        Scoring(0, -1073741823, min, 0, min, min),
        Scoring(3, 1, 2, 1, 5, -3),
        Scoring(-2, -1, -3, -1, 1, -1),  // gaps rewarded
    };
    // C++ leaves the order of argument evaluation open, so the fixed seed fixes the numbers drawn
    // but another compiler may hand them to other parameters.
    for (int i = 0; i < 60; ++i) setups.push_back(Scoring(pick(), pick(), pick(), pick(), pick(), pick()));

    // One state per kernel and trace back (whole matrix, bands of 32 rows), each reused
    // throughout: stale cells must never matter.
    const std::vector<iTDpKernel> ks = Kernels();
    std::vector<iTAlignerState> states(2 * ks.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].Kernel = ks[i / 2];
        states[i].BandRows = i % 2 == 0 ? 0 : 1;
    }
    const auto start = std::chrono::steady_clock::now();
    int beyond = 0;
    // Indexed by the value of UsedKernel, so it must be enlarged if the enumeration ever gets a
    // value above 4.
    std::vector<int> used(5);
    // Stops after the first failing round, so one defect does not flood the log.
    for (int round = 0; round < 6000 && !HasFailure(); ++round) {
        const TScoringSystem& s = setups[rng() % setups.size()];
        // Every fiftieth round allows up to 120 letters, enough for several bands of 32 rows.
        const int maxLen = round % 50 == 0 ? 120 : 24;
        const int alphabet = 1 + static_cast<int>(rng() % 4);
        const std::string a = text(maxLen, alphabet);
        const std::string b = text(maxLen, alphabet);
        const RefResult ref = RunReference(s, a, b);
        beyond += ref.Beyond;
        for (iTAlignerState& state : states) {
            ExpectSame(state, s, a, b, ref);
            ++used[static_cast<std::size_t>(state.UsedKernel)];
        }
    }
    EXPECT_GT(beyond, 0);  // the Impossible paths were exercised too
    // Counted by UsedKernel rather than the kernel asked for, because a 16-bit kernel may pass its
    // work on; otherwise a kernel that never ran could go unnoticed.
    for (iTDpKernel k : ks) EXPECT_GT(used[static_cast<std::size_t>(k)], 0) << static_cast<int>(k);
    // The time is only recorded; no limit is checked.
    RecordProperty(
        "seconds",
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
}

// Bit-identical moves: every inner cell's main and gap move, for every kernel against the plain
// definition, on related texts of a few hundred letters with small scoring values (where the
// 16-bit kernels run), including scores that reach the 16-bit limits.
TEST(AlignerPairwise, EveryKernelMakesThePlainMoves)
{
    std::mt19937 rng(7);
    auto related = [&](int length, int alphabet) {
        std::string a(static_cast<std::size_t>(length), 'a');
        for (char& c : a) c = static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet));
        std::string b;
        for (char c : a) {
            const unsigned r = rng() % 100;
            // Of 100 draws, 0 to 4 drop the letter, 5 to 9 insert a random letter and then replace
            // this one, 10 to 29 only replace it, and the other 70 copy it.
            if (r < 5) continue;
            if (r < 10) b += static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet));
            b += r < 30 ? static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet)) : c;
        }
        // A short text can lose all its letters, and an empty one would be refused by AlignTexts.
        return std::pair{a, b.empty() ? std::string("a") : b};
    };
    const TScoringSystem setups[] = {
        Worked,
        Scoring(3, 1, 0, 0, 5, -3),
        Scoring(10, 2, 1, 1, 7, -4),
        Scoring(-2, -1, -3, -1, 1, -1),          // gaps rewarded
        Scoring(0, 0, 0, 0, 0, 0),               // all ties
        Scoring(1024, 1024, 0, 0, 1024, -1024),  // beyond 16 bits after a few hundred cells
        Scoring(5, 1, 1024, 1024, 5, -3),        // costly end gaps: far from the base at column 0
    };
    const std::vector<iTDpKernel> ks = Kernels();
    int shortRuns = 0, handed = 0;
    for (int round = 0; round < 40 && !HasFailure(); ++round) {
        const TScoringSystem& s = setups[static_cast<std::size_t>(round) % std::size(setups)];
        const auto [A, B] = related(1 + static_cast<int>(rng() % 400), 1 + static_cast<int>(rng() % 20));
        const auto m = static_cast<std::int32_t>(A.size());
        const auto n = static_cast<std::int32_t>(B.size());
        const auto plain = AlignedWith(iTDpKernel::Plain, s, A, B);
        // ExpectPlainMoves skips the move comparison when bands were used, so without this check
        // the test could pass while comparing no moves.
        ASSERT_EQ(plain->UsedBandRows, 0);
        for (iTDpKernel k : ks) {
            const auto state = AlignedWith(k, s, A, B);
            ASSERT_EQ(state->UsedBandRows, 0);
            const bool wantShort = k == iTDpKernel::Avx2Short || k == iTDpKernel::Avx512Short;
            shortRuns += wantShort && state->UsedKernel == k;
            // Counts handovers during the run: the scoring passed ShortScoresSafe, yet another
            // kernel finished. A second text of one letter is left out, as it has no inner columns
            // to fill.
            handed += wantShort && state->UsedKernel != k && ShortScoresSafe(s, m, n) && n > 1;
            ExpectPlainMoves(*plain, *state, s, A, B);
        }
    }
    // On a machine without a 16-bit kernel both counters stay 0, so they are checked only where
    // one is available.
    if (ks.back() == iTDpKernel::Avx2Short || ks.back() == iTDpKernel::Avx512Short) {
        EXPECT_GT(shortRuns, 0);
        EXPECT_GT(handed, 0);  // a 16-bit kernel met its limits and the 32-bit one took over
    }
}

// The banded trace back refills bands from their saved top rows; on long texts (several
// bands of the default rows) it pairs exactly as the whole matrix does.
TEST(AlignerPairwise, BandedTraceBackPairsAsTheWholeMatrix)
{
    std::mt19937 rng(11);
    // The shapes are two large near-square ones, one tall and narrow, and one wide with just over
    // 32 rows.
    for (const auto& [M, N] : {std::pair{700, 650}, {600, 900}, {1000, 40}, {33, 1000}}) {
        std::string a(M, 'a'), b(N, 'a');
        // Four letters give many equal scores, so a refilled band that broke ties differently
        // would show up in the gap lists.
        for (char& c : a) c = static_cast<char>('a' + rng() % 4);
        for (char& c : b) c = static_cast<char>('a' + rng() % 4);
        for (const TScoringSystem& s : {Scoring(3, 1, 0, 0, 5, -3), Scoring(3, 1, 2, 1, 5, -3)})
            for (iTDpKernel k : Kernels()) {
                iTAlignerState whole, banded;
                whole.Kernel = banded.Kernel = k;
                banded.BandRows = iTAlignerState::DefaultBandRows;
                whole.ResetAlignInfos(1);
                whole.AlignTexts(s, a, b);
                banded.ResetAlignInfos(1);
                banded.AlignTexts(s, a, b);
                // These two checks make sure that the states really took different routes;
                // otherwise the comparison below would prove nothing.
                ASSERT_EQ(whole.UsedBandRows, 0);
                ASSERT_EQ(banded.UsedBandRows, iTAlignerState::DefaultBandRows);
                EXPECT_EQ(EntriesOf(banded.AlignInfos[0][0]), EntriesOf(whole.AlignInfos[0][0]))
                    << M << " x " << N << " kernel " << static_cast<int>(k);
                EXPECT_EQ(EntriesOf(banded.AlignInfos[0][1]), EntriesOf(whole.AlignInfos[0][1]))
                    << M << " x " << N << " kernel " << static_cast<int>(k);
            }
    }
}

// ---- BLOSUM62 ---------------------------------------------------------------------------

namespace {

// Random protein text: mostly the 20 amino acids, now and then lower case, B Z X U * or a
// letter outside the matrix.
std::string ProteinText(std::mt19937& rng, int length)
{
    static const std::string common = "ARNDCQEGHILKMFPSTWYV";
    static const std::string rare = "acdwyBZXU*J";
    std::string t(static_cast<std::size_t>(length), 'A');
    // About one letter in twenty is drawn from the rare set.
    for (char& c : t) c = rng() % 20 == 0 ? rare[rng() % rare.size()] : common[rng() % common.size()];
    return t;
}

// B from A by substitutions, deletions and insertions.
std::string Mutated(std::mt19937& rng, const std::string& a, unsigned percent)
{
    std::string b;
    for (char c : a) {
        const unsigned r = rng() % 100;
        // With percent 40, draws 0 to 9 drop the letter, 10 to 19 insert one to six letters before
        // it, 10 to 39 replace it and 40 to 99 copy it. A replacement may happen to draw the same
        // letter.
        if (r < percent / 4) continue;
        if (r < percent / 2) b += ProteinText(rng, 1 + static_cast<int>(rng() % 6));
        b += r < percent ? ProteinText(rng, 1)[0] : c;
    }
    return b.empty() ? std::string("W") : b;
}

}  // namespace

TEST(AlignerBlosum62, TableAndCodes)
{
    const std::int32_t* t = Blosum62Table();
    auto score = [&](char x, char y) { return t[Blosum62Code(x) * Blosum62Side + Blosum62Code(y)]; };
    EXPECT_EQ(score('W', 'W'), 11);
    EXPECT_EQ(score('A', 'A'), 4);
    EXPECT_EQ(score('C', 'C'), 9);
    EXPECT_EQ(score('W', 'F'), 1);
    EXPECT_EQ(score('D', 'E'), 2);
    EXPECT_EQ(score('G', 'I'), -4);
    EXPECT_EQ(score('*', '*'), 1);
    EXPECT_EQ(score('a', 'A'), 4);  // lower case as upper case
    EXPECT_EQ(score('J', 'A'), 0);  // outside the matrix: X
    EXPECT_EQ(score('U', 'X'), -1);
    EXPECT_EQ(score('\0', 'W'), 0);  // the end marker scores nothing
    for (int x = 0; x < Blosum62Side; ++x)
        for (int y = 0; y < Blosum62Side; ++y) {
            // Symmetry means that swapping the two texts does not change the score of a pair.
            EXPECT_EQ(t[x * Blosum62Side + y], t[y * Blosum62Side + x]);
            EXPECT_LE(std::abs(t[x * Blosum62Side + y]), Blosum62Largest);
        }
    const TScoringSystem s = Blosum62Scoring();
    EXPECT_EQ(s.Matrix, TScoringMatrix::Blosum62);
    EXPECT_EQ(ScoringNamed("blosum62", Worked).Matrix, TScoringMatrix::Blosum62);
    EXPECT_EQ(ScoringNamed("identity", Worked).Matrix, TScoringMatrix::Identity);
    // For "identity" the values come from the scoring passed in, here Worked with Equal 5.
    EXPECT_EQ(ScoringNamed("identity", Worked).Equal, 5);
    EXPECT_THROW(ScoringNamed("BLOSUM", Worked), Exception);
}

// BLAST's convention: a gap of length L costs 11 + L; end gaps in either text cost nothing.
TEST(AlignerBlosum62, GapCostsAndFreeEndGaps)
{
    const TScoringSystem s = Blosum62Scoring();
    const std::string w10(10, 'W');
    struct Case {
        std::string A, B;
        std::int32_t Score;
        std::string GappedA, GappedB;
    };
    const Case cases[] = {
        {w10 + w10, w10 + "GGG" + w10, 20 * 11 - (11 + 3), w10 + "---" + w10, w10 + "GGG" + w10},
        {w10 + "P" + w10, w10 + w10, 20 * 11 - (11 + 1), w10 + "P" + w10, w10 + "-" + w10},
        {"GGGGG" + w10, w10 + "PPPP", 110, "GGGGG" + w10 + "----", "-----" + w10 + "PPPP"},
        {w10, "CCC" + w10 + "CCC", 110, "---" + w10 + "---", "CCC" + w10 + "CCC"},
    };
    for (iTDpKernel k : Kernels()) {
        iTAlignerState state;
        state.Kernel = k;
        for (const Case& c : cases) {
            EXPECT_EQ(Align(state, s, c.A, c.B), std::pair(c.GappedA, c.GappedB)) << c.A << " / " << c.B;
            const auto m = static_cast<std::int32_t>(c.A.size());
            const auto n = static_cast<std::int32_t>(c.B.size());
            // Repeats the choice of the end cell by score alone: the corner first, then the rest
            // of the last column and of the last row.
            std::int32_t best = state.NWMatrix.EndColumn[static_cast<std::size_t>(m)];
            for (std::int32_t i = 0; i < m; ++i)
                best = std::max(best, state.NWMatrix.EndColumn[static_cast<std::size_t>(i)]);
            for (std::int32_t j = 0; j < n; ++j)
                best = std::max(best, state.NWMatrix.EndRow[static_cast<std::size_t>(j)]);
            // Each W pair earns 11. The first case gives 220 - 14 = 206; the cases with free end
            // gaps stay at 110, because a letter against the end marker scores 0 in the table
            // instead of NotEqual.
            EXPECT_EQ(best, c.Score) << c.A << " / " << c.B << " kernel " << static_cast<int>(k);
        }
    }
}

// Every kernel, with the whole matrix and with bands, pairs as the plain full matrix does, on
// random and related protein texts (ties included: short texts of few letters).
TEST(AlignerBlosum62, SameAsFullMatrix)
{
    std::mt19937 rng(62);
    const std::vector<iTDpKernel> ks = Kernels();
    std::vector<iTAlignerState> states(2 * ks.size());
    // States come in pairs per kernel: even indexes keep the whole matrix, odd ones work in bands.
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].Kernel = ks[i / 2];
        states[i].BandRows = i % 2 == 0 ? 0 : 1;
    }
    std::vector<TScoringSystem> setups = {Blosum62Scoring()};
    TScoringSystem cheap = Blosum62Scoring();
    cheap.GapExists = 0;  // many equal paths
    setups.push_back(cheap);
    TScoringSystem ends = Blosum62Scoring();
    ends.FlangGapExists = 5;
    ends.FlangGapExtend = 2;
    setups.push_back(ends);
    std::vector<int> used(5);
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        const TScoringSystem& s = setups[static_cast<std::size_t>(round) % setups.size()];
        const int length = 1 + static_cast<int>(rng() % (round % 50 == 0 ? 150 : 30));
        std::string a = ProteinText(rng, length);
        // Long runs of three letters give many paths of equal score, which tests the tie order.
        if (round % 7 == 0)
            std::transform(a.begin(), a.end(), a.begin(), [&](char) { return "AGW"[rng() % 3]; });
        // Even rounds pair related texts with long diagonals, odd rounds unrelated ones where gaps
        // and end cells compete more.
        const std::string b =
            round % 2 == 0 ? Mutated(rng, a, 40) : ProteinText(rng, 1 + static_cast<int>(rng() % 30));
        const RefResult ref = RunReference(s, a, b);
        for (iTAlignerState& state : states) {
            ExpectSame(state, s, a, b, ref);
            ++used[static_cast<std::size_t>(state.UsedKernel)];
        }
    }
    for (iTDpKernel k : ks) EXPECT_GT(used[static_cast<std::size_t>(k)], 0) << static_cast<int>(k);
}

// Bit-identical moves and end scores against the plain kernel on longer related texts. With
// BLAST's costs the 16-bit lanes hold every strip (the base follows the scores); with costly
// end gaps they do not, and the 32-bit kernel takes over.
TEST(AlignerBlosum62, EveryKernelMakesThePlainMoves)
{
    std::mt19937 rng(262);
    TScoringSystem costlyEnds = Blosum62Scoring();
    costlyEnds.FlangGapExists = 1024;
    costlyEnds.FlangGapExtend = 1024;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 12; ++i) {
        const std::string a = ProteinText(rng, 1 + static_cast<int>(rng() % 600));
        // The share of changed letters cycles through 10, 20, 30, 40 and 50 percent.
        pairs.emplace_back(a, Mutated(rng, a, 10 + 10 * static_cast<unsigned>(i % 5)));
    }
    const std::string w(2800, 'W');
    // Equal letters throughout make the score climb by 11 a row, up to 2700 * 11 = 29700, a long
    // steady rise for the 16-bit base to follow.
    pairs.emplace_back(w, w.substr(0, 2700));
    const std::vector<iTDpKernel> ks = Kernels();
    int handed[2] = {0, 0};
    for (int costly = 0; costly < 2; ++costly) {
        const TScoringSystem s = costly ? costlyEnds : Blosum62Scoring();
        for (const auto& [A, B] : pairs) {
            const auto n = static_cast<std::int32_t>(B.size());
            const auto plain = AlignedWith(iTDpKernel::Plain, s, A, B);
            for (iTDpKernel k : ks) {
                const auto state = AlignedWith(k, s, A, B);
                // Both must agree on using bands, or the moves would go uncompared for one kernel
                // only.
                ASSERT_EQ(state->UsedBandRows, plain->UsedBandRows);
                handed[costly] += (k == iTDpKernel::Avx2Short || k == iTDpKernel::Avx512Short) &&
                                  state->UsedKernel != k && n > 1;
                ExpectPlainMoves(*plain, *state, s, A, B);
            }
        }
    }
    // Checked on every machine, since without a 16-bit kernel the count is 0 as well.
    EXPECT_EQ(handed[0], 0);
    if (ks.back() == iTDpKernel::Avx2Short || ks.back() == iTDpKernel::Avx512Short) {
        EXPECT_GT(handed[1], 0);
    }
}

// The identity scoring is untouched by the table: its results do not depend on a BLOSUM62
// call made before with the same state.
TEST(AlignerBlosum62, IdentityAfterBlosum62InTheSameState)
{
    std::mt19937 rng(3);
    for (iTDpKernel k : Kernels()) {
        // One state alternates between the two scorings while the other only ever sees Worked, so
        // anything left over from the table would make their results differ.
        iTAlignerState state, fresh;
        state.Kernel = fresh.Kernel = k;
        for (int i = 0; i < 20; ++i) {
            const std::string a = ProteinText(rng, 1 + static_cast<int>(rng() % 200));
            const std::string b = Mutated(rng, a, 30);
            // The result is dropped on purpose; the call only leaves its scoring, matrix and lists
            // behind in the state.
            Align(state, Blosum62Scoring(), a, b);
            EXPECT_EQ(Align(state, Worked, a, b), Align(fresh, Worked, a, b));
        }
    }
}
