#include "alignment/uPairwiseAligner.h"

#include "platform/Exception.h"

#include <algorithm>

namespace {

// Scores wrap around in two's complement: compute unsigned, convert back.
inline std::int32_t Add(std::int32_t A, std::int32_t B)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}

inline std::int32_t Sub(std::int32_t A, std::int32_t B)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

// FX + K * FE, wrapping.
inline std::int32_t EndGapCost(std::int32_t FX, std::int32_t FE, std::int32_t K)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(FX) +
                                     static_cast<std::uint32_t>(K) * static_cast<std::uint32_t>(FE));
}

// Ties go to Left, then Up, then the third candidate.
inline void StoreBest(std::int32_t Third, std::int32_t Up, std::int32_t Left,
                      std::uint8_t ThirdMove, std::int32_t& Score, std::uint8_t& Move)
{
    if (Left >= Third && Left >= Up) {
        Score = Left;
        Move = MoveLeft;
    } else if (Up >= Third && Up >= Left) {
        Score = Up;
        Move = MoveUp;
    } else {
        Score = Third;
        Move = ThirdMove;
    }
}

template <typename T>
void GrowTo(std::vector<T>& V, std::int32_t N)
{
    if (static_cast<std::int32_t>(V.size()) < N)
        V.resize(static_cast<std::size_t>(N));
}

}  // namespace

iTAlignerState& AlignerState()
{
    static iTAlignerState State;
    return State;
}

void iTAlignerState::SizeNWMatrix(std::int32_t R, std::int32_t C)
{
    if (NWMatrix.Rows < R || NWMatrix.Cols < C) {
        NWMatrix.Moves.reset();
        NWMatrix.Rows = 0;
        NWMatrix.Cols = 0;
        NWMatrix.Moves = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(R) * static_cast<std::size_t>(C));
        NWMatrix.Rows = R;
        NWMatrix.Cols = C;
    }
}

void iTAlignerState::AlignTexts(const TScoringSystem& Scoring, const std::string& TextA,
                                const std::string& TextB)
{
    if (TextA.empty() || TextB.empty())
        throw Exception("An empty sequence does not allowed in the alignment");
    Scores = Scoring;
    if (static_cast<std::int32_t>(AlignInfos.size()) <= AlignInfoCount)
        AlignInfos.resize(static_cast<std::size_t>(AlignInfoCount) + 1);
    FTextA = &TextA;
    FTextB = &TextB;
    InitNWMatrix();
    FillNWMatrix();
    FillNWMatrixEnds();
    TraceBack();
    FTextA = nullptr;
    FTextB = nullptr;
    ++AlignInfoCount;
}

void iTAlignerState::InitNWMatrix()
{
    const std::string& A = *FTextA;
    const std::string& B = *FTextB;
    const auto m = static_cast<std::int32_t>(A.size());
    const auto n = static_cast<std::int32_t>(B.size());
    SizeNWMatrix(m + 1, n + 1);
    GrowTo(NWMatrix.Main, n);
    GrowTo(NWMatrix.GapExt, n);
    GrowTo(NWMatrix.EndColumn, m + 1);
    GrowTo(NWMatrix.EndRow, n + 1);

    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    const std::int32_t BorderGap = Sub(MinusInfinity, Scores.GapExtend);
    std::int32_t* Main = NWMatrix.Main.data();
    std::int32_t* GapExt = NWMatrix.GapExt.data();
    Main[0] = PairScore(A[0], B[0]);
    GapExt[0] = BorderGap;
    for (std::int32_t j = 1; j < n; ++j) {
        Main[j] = Sub(PairScore(A[0], B[j]), EndGapCost(FX, FE, j));
        GapExt[j] = BorderGap;
    }
    // The column border of rows 1 .. m - 1 is set as those rows are filled.
    NWMatrix.EndRow[0] = Sub(0, EndGapCost(FX, FE, n));     // A wholly in front of B
    NWMatrix.EndColumn[0] = Sub(0, EndGapCost(FX, FE, m));  // B wholly in front of A
}

// Fills rows FirstRow .. FirstRow + K - 1 (all inner rows) and their end-column cells.
// The rows are interleaved with a lag of one column each, so the K dependency chains
// (each cell needs the gap score of its left neighbour) run side by side.
template <int K>
void iTAlignerState::FillStrip(std::int32_t FirstRow)
{
    const char* B = FTextB->data();
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    const std::size_t Stride = static_cast<std::size_t>(n) + 1;
    const std::int32_t GX = Scores.GapExists;
    const std::int32_t GE = Scores.GapExtend;
    const std::int32_t EQ = Scores.Equal;
    const std::int32_t NE = Scores.NotEqual;
    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    const std::int32_t BorderGap = Sub(MinusInfinity, GE);
    std::int32_t* Main = NWMatrix.Main.data();
    std::int32_t* GapExt = NWMatrix.GapExt.data();

    std::uint8_t* Moves[K];
    char Letter[K];
    std::int32_t G[K];      // gap score minus GapExtend of the row's last cell
    std::int32_t Cur[K];    // main score of the row's last cell
    std::int32_t Diag[K];   // main score up-left of the row's next cell
    for (int k = 0; k < K; ++k) {
        const std::int32_t r = FirstRow + k;
        Moves[k] = NWMatrix.Moves.get() + static_cast<std::size_t>(r) * Stride;
        Letter[k] = (*FTextA)[static_cast<std::size_t>(r)];
        G[k] = BorderGap;
        Diag[k] = k == 0 ? Main[0] : Cur[k - 1];
        Cur[k] = Sub(PairScore(Letter[k], B[0]), EndGapCost(FX, FE, r));
    }
    Main[0] = Cur[K - 1];
    GapExt[0] = BorderGap;

    // One cell of row k at column j, with Up the gap score above minus GapExtend.
    auto Cell = [&](int k, std::int32_t j, std::int32_t Up) {
        const std::int32_t Left = G[k];
        const bool LeftWins = Left >= Up;
        const std::int32_t LU = LeftWins ? Left : Up;
        const std::uint8_t LUMove = LeftWins ? MoveLeft : MoveUp;
        const std::int32_t D = Add(Letter[k] == B[j] ? EQ : NE, Diag[k]);
        const bool MainLU = LU >= D;
        const std::int32_t Score = MainLU ? LU : D;
        const std::uint8_t MainMove = MainLU ? LUMove : MoveDiagonal;
        const std::int32_t Open = Sub(Score, GX);
        const bool GapLU = LU >= Open;
        const std::int32_t Gap = GapLU ? LU : Open;
        const std::uint8_t GapMove = GapLU ? LUMove : MoveOpen;
        Moves[k][j] = static_cast<std::uint8_t>(MainMove | (GapMove << 2));
        G[k] = Sub(Gap, GE);
        Cur[k] = Score;
    };
    // Rows are taken from the last to the first, so row k still sees row k - 1's values
    // from the previous step: the cell above and, through Diag, the one up-left.
    auto Step = [&](int k, std::int32_t j) {
        if (k == 0) {
            const std::int32_t Up = GapExt[j];
            const std::int32_t Above = Main[j];
            Cell(0, j, Up);
            Diag[0] = Above;
        } else {
            Cell(k, j, G[k - 1]);
            Diag[k] = Cur[k - 1];
        }
        if (k == K - 1) {
            Main[j] = Cur[k];
            GapExt[j] = G[k];
        }
    };

    const std::int32_t Last = n - 1 + K - 1;
    std::int32_t t = 1;
    for (; t < K && t <= Last; ++t)
        for (int k = K - 1; k >= 0; --k)
            if (t - k >= 1 && t - k <= n - 1)
                Step(k, t - k);
    for (; t <= n - 1; ++t) {
#pragma GCC unroll 8
        for (int k = K - 1; k >= 0; --k)
            Step(k, t - k);
    }
    for (; t <= Last; ++t)
        for (int k = K - 1; k >= 0; --k)
            if (t - k >= 1 && t - k <= n - 1)
                Step(k, t - k);

    // End column: A[r] against B's end marker, or B's end marker against a gap.
    for (int k = 0; k < K; ++k) {
        const std::int32_t r = FirstRow + k;
        const std::int32_t F = EndGapCost(FX, FE, m - 1 - r);
        std::uint8_t Move;
        StoreBest(Sub(Add(PairScore(Letter[k], '\0'), Diag[k]), F), Impossible, Sub(G[k], F),
                  MoveDiagonal, NWMatrix.EndColumn[r], Move);
        Moves[k][n] = Move;
    }
}

void iTAlignerState::FillNWMatrix()
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    constexpr int Strip = 4;
    std::int32_t i = 1;
    for (; i + Strip - 1 <= m - 1; i += Strip)
        FillStrip<Strip>(i);
    for (; i <= m - 1; ++i)
        FillStrip<1>(i);
}

void iTAlignerState::FillNWMatrixEnds()
{
    const std::string& B = *FTextB;
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(B.size());
    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    const std::int32_t* Main = NWMatrix.Main.data();      // row m - 1 now
    const std::int32_t* GapExt = NWMatrix.GapExt.data();
    std::uint8_t* EndMoves = NWMatrix.Moves.get() + static_cast<std::size_t>(m) * (static_cast<std::size_t>(n) + 1);
    // The end column was filled with its rows; here the end row and the corner.
    for (std::int32_t j = 1; j < n; ++j) {
        const std::int32_t F = EndGapCost(FX, FE, n - 1 - j);
        StoreBest(Sub(Add(PairScore('\0', B[static_cast<std::size_t>(j)]), Main[j - 1]), F),
                  Sub(GapExt[j], F), Impossible, MoveDiagonal, NWMatrix.EndRow[j], EndMoves[j]);
    }
    const std::int32_t Corner = Add(PairScore('\0', '\0'), Main[n - 1]);
    NWMatrix.EndRow[n] = Corner;
    NWMatrix.EndColumn[m] = Corner;
    EndMoves[n] = MoveDiagonal;
}

void iTAlignerState::TraceBack()
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    const std::size_t Stride = static_cast<std::size_t>(n) + 1;

    std::int32_t a = m;
    std::int32_t b = n;
    std::int32_t Best = NWMatrix.EndColumn[m];
    for (std::int32_t i = 0; i < m; ++i)
        if (NWMatrix.EndColumn[i] > Best) {
            Best = NWMatrix.EndColumn[i];
            a = i;
            b = n;
        }
    for (std::int32_t j = 0; j < n; ++j)
        if (NWMatrix.EndRow[j] > Best) {
            Best = NWMatrix.EndRow[j];
            a = m;
            b = j;
        }

    iTGapInfo& E0 = AlignInfos[AlignInfoCount][0];
    iTGapInfo& E1 = AlignInfos[AlignInfoCount][1];
    AddGaps(E0, m, n - b);
    AddGaps(E1, n, m - a);
    // A gap-layer state of the end row or column is never computed; its bits are 0 and it
    // reads as an up move (only reachable when an Impossible candidate won).
    int Layer = 1;
    while (a > 0 && b > 0) {
        const std::uint8_t Cell = NWMatrix.Moves[static_cast<std::size_t>(a) * Stride + static_cast<std::size_t>(b)];
        const std::uint8_t Move = Layer == 1 ? (Cell & 3) : ((Cell >> 2) & 3);
        switch (Move) {
        case MoveLeft:
            AddGaps(E0, a + 1, 1);
            --b;
            break;
        case MoveUp:
            AddGaps(E1, b + 1, 1);
            --a;
            break;
        case MoveDiagonal:
            --a;
            --b;
            break;
        default:  // open: only the layer changes
            break;
        }
        Layer = Move >> 1;
    }
    AddGaps(E0, 0, b);
    AddGaps(E1, 0, a);
}
