// The pairwise aligner: worked examples, and the compact matrix against a plain full matrix
// written straight from the recurrences (12-byte cells, both layers with Dir, Next, Score),
// for every strip kernel this machine runs and with the banded trace back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "alignment/uPairwiseAligner.h"
#include "platform/Exception.h"

namespace {

TScoringSystem Scoring(std::int32_t GX, std::int32_t GE, std::int32_t FX, std::int32_t FE, std::int32_t EQ,
                       std::int32_t NE)
{
    TScoringSystem S;
    S.GapExists = GX;
    S.GapExtend = GE;
    S.FlangGapExists = FX;
    S.FlangGapExtend = FE;
    S.Equal = EQ;
    S.NotEqual = NE;
    return S;
}

const TScoringSystem Worked = Scoring(3, 1, 0, 0, 5, -3);

// The text with the gaps of a list opened in it.
std::string Gapped(const std::string& Text, iTGapInfo Info)
{
    SortGapInfo(Info);
    std::string Out;
    std::size_t Next = 0;
    for (std::int32_t I = 0; I < Info.Count; ++I) {
        const auto Key = static_cast<std::size_t>(Info.Entries[I].Key);
        while (Next < Key && Next < Text.size()) Out += Text[Next++];
        Out.append(static_cast<std::size_t>(Info.Entries[I].Gaps), '-');
    }
    Out += Text.substr(std::min(Next, Text.size()));
    return Out;
}

std::pair<std::string, std::string> Align(iTAlignerState& State, const TScoringSystem& S,
                                          const std::string& A, const std::string& B)
{
    State.ResetAlignInfos(1);
    State.AlignTexts(S, A, B);
    return {Gapped(A, State.AlignInfos[0][0]), Gapped(B, State.AlignInfos[0][1])};
}

// ---- Plain full-matrix aligner, straight from the recurrences --------------------------

struct RefState {
    std::uint8_t Dir = 0;
    std::uint8_t Next = 0;
    std::int32_t Score = 0;
};
struct RefCell {
    RefState Layer[2];  // 0 gap, 1 main
};
static_assert(sizeof(RefCell) == 16 || sizeof(RefCell) == 12);

std::int32_t W(std::int64_t V)  // wrap to 32 bits
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(V)));
}

struct Reference {
    TScoringSystem S;
    std::string A, B;
    std::vector<std::vector<RefCell>> M;  // fresh and zeroed for every call

    std::int32_t PS(char X, char Y) const { return X == Y ? S.Equal : S.NotEqual; }
    char AAt(std::size_t I) const { return I < A.size() ? A[I] : '\0'; }
    char BAt(std::size_t J) const { return J < B.size() ? B[J] : '\0'; }

    void StoreBest(int I, int J, std::int32_t Third, std::int32_t Up, std::int32_t Left, int L)
    {
        RefState& St = M[I][J].Layer[L];
        if (Left >= Third && Left >= Up) {
            St = {1, 0, Left};
        } else if (Up >= Third && Up >= Left) {
            St = {0, 0, Up};
        } else {
            St = {static_cast<std::uint8_t>(L == 1 ? 2 : 3), 1, Third};
        }
    }
    std::int32_t& main(int I, int J) { return M[I][J].Layer[1].Score; }
    std::int32_t& gap(int I, int J) { return M[I][J].Layer[0].Score; }

    void Run(iTGapProfile& Lists, iTAlignInfo& Out)
    {
        const int m = static_cast<int>(A.size());
        const int n = static_cast<int>(B.size());
        const std::int64_t GX = S.GapExists, GE = S.GapExtend, FX = S.FlangGapExists, FE = S.FlangGapExtend;
        M.assign(static_cast<std::size_t>(m + 1), std::vector<RefCell>(static_cast<std::size_t>(n + 1)));
        gap(0, 0) = MinusInfinity;
        main(0, 0) = PS(A[0], B[0]);
        for (int i = 1; i <= m - 1; ++i) {
            main(i, 0) = W(PS(AAt(i), B[0]) - (FX + i * FE));
            gap(i, 0) = MinusInfinity;
        }
        for (int j = 1; j <= n - 1; ++j) {
            main(0, j) = W(PS(A[0], BAt(j)) - (FX + j * FE));
            gap(0, j) = MinusInfinity;
        }
        main(m, 0) = W(-(FX + n * FE));
        main(0, n) = W(-(FX + m * FE));
        for (int i = 1; i <= m - 1; ++i)
            for (int j = 1; j <= n - 1; ++j) {
                const std::int32_t Up = W(gap(i - 1, j) - GE);
                const std::int32_t Left = W(gap(i, j - 1) - GE);
                StoreBest(i, j, W(std::int64_t{PS(AAt(i), BAt(j))} + main(i - 1, j - 1)), Up, Left, 1);
                StoreBest(i, j, W(main(i, j) - GX), Up, Left, 0);
            }
        for (int i = 1; i <= m - 1; ++i) {
            const std::int64_t F = FX + std::int64_t{m - 1 - i} * FE;
            StoreBest(i, n, W(std::int64_t{PS(AAt(i), '\0')} + main(i - 1, n - 1) - F), Impossible,
                      W(gap(i, n - 1) - GE - F), 1);
        }
        for (int j = 1; j <= n - 1; ++j) {
            const std::int64_t F = FX + std::int64_t{n - 1 - j} * FE;
            StoreBest(m, j, W(std::int64_t{PS('\0', BAt(j))} + main(m - 1, j - 1) - F),
                      W(gap(m - 1, j) - GE - F), Impossible, 1);
        }
        main(m, n) = W(std::int64_t{PS('\0', '\0')} + main(m - 1, n - 1));
        M[m][n].Layer[1].Dir = 2;
        M[m][n].Layer[1].Next = 1;

        int a = m, b = n;
        std::int32_t Best = main(m, n);
        for (int i = 0; i <= m - 1; ++i)
            if (main(i, n) > Best) {
                Best = main(i, n);
                a = i;
                b = n;
            }
        for (int j = 0; j <= n - 1; ++j)
            if (main(m, j) > Best) {
                Best = main(m, j);
                a = m;
                b = j;
            }
        Lists.AddGaps(Out[0], m, n - b);
        Lists.AddGaps(Out[1], n, m - a);
        int Layer = 1;
        while (a > 0 && b > 0) {
            const RefState St = M[a][b].Layer[Layer];
            switch (St.Dir) {
                case 1:
                    Lists.AddGaps(Out[0], a + 1, 1);
                    --b;
                    break;
                case 0:
                    Lists.AddGaps(Out[1], b + 1, 1);
                    --a;
                    break;
                case 2:
                    --a;
                    --b;
                    break;
                default:
                    break;
            }
            Layer = St.Next;
        }
        Lists.AddGaps(Out[0], 0, b);
        Lists.AddGaps(Out[1], 0, a);
    }
};

// The reference's pairing of two texts.
struct RefResult {
    Entries Gaps0, Gaps1;
    bool Beyond = false;  // the trace back went through an Impossible candidate (a key beyond a text)
};

RefResult RunReference(const TScoringSystem& S, const std::string& A, const std::string& B)
{
    Reference Ref{S, A, B, {}};
    iTGapProfile Lists;
    iTAlignInfo Out;
    Ref.Run(Lists, Out);
    RefResult R{EntriesOf(Out[0]), EntriesOf(Out[1]), false};
    for (const auto& [Key, Gaps] : R.Gaps0) R.Beyond = R.Beyond || Key > static_cast<std::int32_t>(A.size());
    for (const auto& [Key, Gaps] : R.Gaps1) R.Beyond = R.Beyond || Key > static_cast<std::int32_t>(B.size());
    return R;
}

std::string Describe(const TScoringSystem& S, const std::string& A, const std::string& B)
{
    return A + " / " + B + " GX " + std::to_string(S.GapExists) + " GE " + std::to_string(S.GapExtend) +
           " FX " + std::to_string(S.FlangGapExists) + " FE " + std::to_string(S.FlangGapExtend) + " EQ " +
           std::to_string(S.Equal) + " NE " + std::to_string(S.NotEqual);
}

// Compares the aligner (one state reused for every call, as in the product) with the reference.
void ExpectSame(iTAlignerState& State, const TScoringSystem& S, const std::string& A, const std::string& B,
                const RefResult& Ref)
{
    State.ResetAlignInfos(1);
    State.AlignTexts(S, A, B);
    EXPECT_EQ(EntriesOf(State.AlignInfos[0][0]), Ref.Gaps0)
        << Describe(S, A, B) << " kernel " << static_cast<int>(State.UsedKernel) << " band "
        << State.UsedBandRows;
    EXPECT_EQ(EntriesOf(State.AlignInfos[0][1]), Ref.Gaps1)
        << Describe(S, A, B) << " kernel " << static_cast<int>(State.UsedKernel) << " band "
        << State.UsedBandRows;
}

// Returns whether the trace back went through an Impossible candidate.
bool ExpectSameAsReference(iTAlignerState& State, const TScoringSystem& S, const std::string& A,
                           const std::string& B)
{
    const RefResult Ref = RunReference(S, A, B);
    ExpectSame(State, S, A, B, Ref);
    return Ref.Beyond;
}

// Every kernel this build and processor run, the plain definition first.
std::vector<iTDpKernel> Kernels()
{
    std::vector<iTDpKernel> Out;
    for (iTDpKernel K : {iTDpKernel::Plain, iTDpKernel::Sse2, iTDpKernel::Avx2Short, iTDpKernel::Avx512Short})
        if (DpKernelAvailable(K)) Out.push_back(K);
    return Out;
}

}  // namespace

TEST(AlignerPairwise, WorkedExamples)
{
    struct Case {
        std::string A, B, GappedA, GappedB;
    };
    const Case Cases[] = {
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
    iTAlignerState State;
    for (const Case& C : Cases) {
        const auto [GA, GB] = Align(State, Worked, C.A, C.B);
        EXPECT_EQ(GA, C.GappedA) << C.A << " / " << C.B;
        EXPECT_EQ(GB, C.GappedB) << C.A << " / " << C.B;
        EXPECT_EQ(State.AlignInfoCount, 1);
    }
    // With costly end gaps the corner wins and no gap is placed.
    const auto [GA, GB] = Align(State, Scoring(3, 1, 2, 1, 5, -3), "abc", "xyz");
    EXPECT_EQ(GA, "abc");
    EXPECT_EQ(GB, "xyz");
}

TEST(AlignerPairwise, EndCellScoresAndListsOfOneLetter)
{
    iTAlignerState State;
    State.ResetAlignInfos(1);
    State.AlignTexts(Worked, "a", "a");
    EXPECT_EQ(State.NWMatrix.EndRow[1], 10);  // the corner: both letters and both end markers
    // Both lists hold the key 0 and their text's length.
    EXPECT_EQ(EntriesOf(State.AlignInfos[0][0]), (Entries{{1, 0}, {0, 0}}));
    EXPECT_EQ(EntriesOf(State.AlignInfos[0][1]), (Entries{{1, 0}, {0, 0}}));

    // abc / xyz: the end cell (0, n) scores 0 and beats the corner's -4.
    State.ResetAlignInfos(1);
    State.AlignTexts(Worked, "abc", "xyz");
    EXPECT_EQ(State.NWMatrix.EndColumn[0], 0);
    EXPECT_EQ(State.NWMatrix.EndRow[3], -4);
}

TEST(AlignerPairwise, EmptyTextFailsBeforeAnythingChanges)
{
    iTAlignerState State;
    State.ResetAlignInfos(1);
    for (const auto& [A, B] : {std::pair<std::string, std::string>{"", "a"}, {"a", ""}, {"", ""}}) {
        try {
            State.AlignTexts(Worked, A, B);
            FAIL() << "no failure";
        } catch (const Exception& E) {
            EXPECT_STREQ(E.what(), "An empty sequence does not allowed in the alignment");
        }
        EXPECT_EQ(State.AlignInfoCount, 0);
        EXPECT_EQ(State.NWMatrix.Rows, 0);
        EXPECT_EQ(State.Scores.Equal, 0);
    }
}

TEST(AlignerPairwise, MatrixGrowsOnlyWhenTooSmall)
{
    iTAlignerState State;
    Align(State, Worked, "abcdef", "abc");
    EXPECT_EQ(State.NWMatrix.Rows, 7);
    EXPECT_EQ(State.NWMatrix.Cols, 4);
    Align(State, Worked, "abcdefgh", "abcde");
    EXPECT_EQ(State.NWMatrix.Rows, 9);
    EXPECT_EQ(State.NWMatrix.Cols, 6);
    const std::uint32_t* Storage = State.NWMatrix.Moves.get();
    const auto [GA, GB] = Align(State, Worked, "abcd", "abxcd");
    EXPECT_EQ(State.NWMatrix.Moves.get(), Storage);
    EXPECT_EQ(State.NWMatrix.Rows, 9);
    EXPECT_EQ(GA, "ab-cd");
    EXPECT_EQ(GB, "abxcd");
    // More columns but fewer rows: reallocated to exactly the size asked for.
    Align(State, Worked, "ab", "abcdefghij");
    EXPECT_EQ(State.NWMatrix.Rows, 3);
    EXPECT_EQ(State.NWMatrix.Cols, 11);
}

TEST(AlignerPairwise, ImpossibleCandidateInEndColumnGivesKeyBeyondText)
{
    // Chosen so that the end cell (1, 1) scores Impossible through its up move.
    iTAlignerState State;
    const TScoringSystem S = Scoring(0, -1073741823, -2147483647 - 1, 0, -2147483647 - 1, -2147483647 - 1);
    State.ResetAlignInfos(1);
    State.AlignTexts(S, "ab", "x");
    EXPECT_EQ(State.GapsAt(State.AlignInfos[0][1], 2), 1);
    EXPECT_TRUE(ExpectSameAsReference(State, S, "ab", "x"));
}

TEST(AlignerPairwise, SameAsFullMatrixOnRandomTexts)
{
    const std::int32_t Min = -2147483647 - 1;
    const std::int32_t Values[] = {0,          1,           2,          3,           5,          -1,
                                   -3,         7,           100,        -100,        1073741823, -1073741823,
                                   1073741824, -1073741824, 2147483647, -2147483647, Min};
    std::mt19937 Rng(20240611);
    auto Pick = [&]() -> std::int32_t {
        if (Rng() % 4 == 0) return static_cast<std::int32_t>(Rng());
        return Values[Rng() % std::size(Values)];
    };
    auto Text = [&](int MaxLen, int Alphabet) {
        std::string T(1 + Rng() % static_cast<unsigned>(MaxLen), 'a');
        for (char& C : T) C = static_cast<char>('a' + Rng() % static_cast<unsigned>(Alphabet));
        return T;
    };
    std::vector<TScoringSystem> Setups = {
        Worked,
        Scoring(2147483647, 2147483647, 0, 0, 2147483647, -2147483647),  // every key missing
        Scoring(Min, Min, Min, Min, Min, Min),
        Scoring(2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647),
        Scoring(0, -1073741823, Min, 0, Min, Min),
        Scoring(3, 1, 2, 1, 5, -3),
        Scoring(-2, -1, -3, -1, 1, -1),  // gaps rewarded
    };
    for (int I = 0; I < 60; ++I) Setups.push_back(Scoring(Pick(), Pick(), Pick(), Pick(), Pick(), Pick()));

    // One state per kernel and trace back (whole matrix, bands of 32 rows), each reused
    // throughout: stale cells must never matter.
    const std::vector<iTDpKernel> Ks = Kernels();
    std::vector<iTAlignerState> States(2 * Ks.size());
    for (std::size_t I = 0; I < States.size(); ++I) {
        States[I].Kernel = Ks[I / 2];
        States[I].BandRows = I % 2 == 0 ? 0 : 1;
    }
    const auto Start = std::chrono::steady_clock::now();
    int Beyond = 0;
    std::vector<int> Used(5);
    for (int Round = 0; Round < 6000 && !HasFailure(); ++Round) {
        const TScoringSystem& S = Setups[Rng() % Setups.size()];
        const int MaxLen = Round % 50 == 0 ? 120 : 24;
        const int Alphabet = 1 + static_cast<int>(Rng() % 4);
        const std::string A = Text(MaxLen, Alphabet);
        const std::string B = Text(MaxLen, Alphabet);
        const RefResult Ref = RunReference(S, A, B);
        Beyond += Ref.Beyond;
        for (iTAlignerState& State : States) {
            ExpectSame(State, S, A, B, Ref);
            ++Used[static_cast<std::size_t>(State.UsedKernel)];
        }
    }
    EXPECT_GT(Beyond, 0);  // the Impossible paths were exercised too
    for (iTDpKernel K : Ks) EXPECT_GT(Used[static_cast<std::size_t>(K)], 0) << static_cast<int>(K);
    RecordProperty(
        "seconds",
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count()));
}

// Bit-identical moves: every inner cell's main and gap move, for every kernel against the plain
// definition, on related texts of a few hundred letters with small scoring values (where the
// 16-bit kernels run), including scores that reach the 16-bit limits.
TEST(AlignerPairwise, EveryKernelMakesThePlainMoves)
{
    std::mt19937 Rng(7);
    auto Related = [&](int Length, int Alphabet) {
        std::string A(static_cast<std::size_t>(Length), 'a');
        for (char& C : A) C = static_cast<char>('a' + Rng() % static_cast<unsigned>(Alphabet));
        std::string B;
        for (char C : A) {
            const unsigned R = Rng() % 100;
            if (R < 5) continue;
            if (R < 10) B += static_cast<char>('a' + Rng() % static_cast<unsigned>(Alphabet));
            B += R < 30 ? static_cast<char>('a' + Rng() % static_cast<unsigned>(Alphabet)) : C;
        }
        return std::pair{A, B.empty() ? std::string("a") : B};
    };
    const TScoringSystem Setups[] = {
        Worked,
        Scoring(3, 1, 0, 0, 5, -3),
        Scoring(10, 2, 1, 1, 7, -4),
        Scoring(-2, -1, -3, -1, 1, -1),          // gaps rewarded
        Scoring(0, 0, 0, 0, 0, 0),               // all ties
        Scoring(1024, 1024, 0, 0, 1024, -1024),  // beyond 16 bits after a few hundred cells
        Scoring(5, 1, 1024, 1024, 5, -3),        // costly end gaps: far from the base at column 0
    };
    const std::vector<iTDpKernel> Ks = Kernels();
    int ShortRuns = 0, Handed = 0;
    for (int Round = 0; Round < 40 && !HasFailure(); ++Round) {
        const TScoringSystem& S = Setups[static_cast<std::size_t>(Round) % std::size(Setups)];
        const auto [A, B] = Related(1 + static_cast<int>(Rng() % 400), 1 + static_cast<int>(Rng() % 20));
        const auto m = static_cast<std::int32_t>(A.size());
        const auto n = static_cast<std::int32_t>(B.size());
        iTAlignerState Plain;
        Plain.Kernel = iTDpKernel::Plain;
        Plain.ResetAlignInfos(1);
        Plain.AlignTexts(S, A, B);
        ASSERT_EQ(Plain.UsedBandRows, 0);
        for (iTDpKernel K : Ks) {
            iTAlignerState State;
            State.Kernel = K;
            State.ResetAlignInfos(1);
            State.AlignTexts(S, A, B);
            ASSERT_EQ(State.UsedBandRows, 0);
            const bool WantShort = K == iTDpKernel::Avx2Short || K == iTDpKernel::Avx512Short;
            ShortRuns += WantShort && State.UsedKernel == K;
            Handed += WantShort && State.UsedKernel != K && ShortScoresSafe(S, m, n) && n > 1;
            int Wrong = 0;
            for (std::int32_t I = 1; I < m; ++I)
                for (std::int32_t J = 1; J < n; ++J)
                    Wrong += State.InnerMoves(I, J) != Plain.InnerMoves(I, J);
            EXPECT_EQ(Wrong, 0) << Describe(S, A, B) << " kernel " << static_cast<int>(K);
            EXPECT_EQ(State.NWMatrix.EndColumn, Plain.NWMatrix.EndColumn) << Describe(S, A, B);
            EXPECT_EQ(State.NWMatrix.EndRow, Plain.NWMatrix.EndRow) << Describe(S, A, B);
            EXPECT_EQ(EntriesOf(State.AlignInfos[0][0]), EntriesOf(Plain.AlignInfos[0][0]))
                << Describe(S, A, B);
            EXPECT_EQ(EntriesOf(State.AlignInfos[0][1]), EntriesOf(Plain.AlignInfos[0][1]))
                << Describe(S, A, B);
        }
    }
    if (Ks.back() == iTDpKernel::Avx2Short || Ks.back() == iTDpKernel::Avx512Short) {
        EXPECT_GT(ShortRuns, 0);
        EXPECT_GT(Handed, 0);  // a 16-bit kernel met its limits and the 32-bit one took over
    }
}

// The banded trace back refills bands from their saved top rows; on long texts (several
// bands of the default rows) it pairs exactly as the whole matrix does.
TEST(AlignerPairwise, BandedTraceBackPairsAsTheWholeMatrix)
{
    std::mt19937 Rng(11);
    for (const auto& [M, N] : {std::pair{700, 650}, {600, 900}, {1000, 40}, {33, 1000}}) {
        std::string A(M, 'a'), B(N, 'a');
        for (char& C : A) C = static_cast<char>('a' + Rng() % 4);
        for (char& C : B) C = static_cast<char>('a' + Rng() % 4);
        for (const TScoringSystem& S : {Scoring(3, 1, 0, 0, 5, -3), Scoring(3, 1, 2, 1, 5, -3)})
            for (iTDpKernel K : Kernels()) {
                iTAlignerState Whole, Banded;
                Whole.Kernel = Banded.Kernel = K;
                Banded.BandRows = iTAlignerState::DefaultBandRows;
                Whole.ResetAlignInfos(1);
                Whole.AlignTexts(S, A, B);
                Banded.ResetAlignInfos(1);
                Banded.AlignTexts(S, A, B);
                ASSERT_EQ(Whole.UsedBandRows, 0);
                ASSERT_EQ(Banded.UsedBandRows, iTAlignerState::DefaultBandRows);
                EXPECT_EQ(EntriesOf(Banded.AlignInfos[0][0]), EntriesOf(Whole.AlignInfos[0][0]))
                    << M << " x " << N << " kernel " << static_cast<int>(K);
                EXPECT_EQ(EntriesOf(Banded.AlignInfos[0][1]), EntriesOf(Whole.AlignInfos[0][1]))
                    << M << " x " << N << " kernel " << static_cast<int>(K);
            }
    }
}
