#include "alignment/uPairwiseAligner.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/HeapAdvice.h"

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
inline void StoreBest(std::int32_t Third, std::int32_t Up, std::int32_t Left, std::uint8_t ThirdMove,
                      std::int32_t& Score, std::uint8_t& Move)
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
    if (static_cast<std::int32_t>(V.size()) < N) V.resize(static_cast<std::size_t>(N));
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
        const std::size_t bytes = iTNWMatrix::MovesBytes(R, C);
        NWMatrix.Moves = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        // A giant chain's matrix is hundreds of megabytes written once: fault it in large pages.
        AdviseHugePages(NWMatrix.Moves.get(), bytes);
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

namespace {

// One lane per row of a strip, in groups of four: the vector width every x86-64 has (SSE2).
constexpr int LanesPerGroup = 4;
constexpr int Groups = NWStrip / LanesPerGroup;
typedef std::int32_t iTLanes __attribute__((vector_size(4 * LanesPerGroup)));
typedef std::uint32_t iTULanes __attribute__((vector_size(4 * LanesPerGroup)));
typedef std::uint8_t iTLaneBytes __attribute__((vector_size(LanesPerGroup)));

// Wrapping lane arithmetic.
inline iTLanes AddLanes(iTLanes A, iTLanes B)
{
    return reinterpret_cast<iTLanes>(reinterpret_cast<iTULanes>(A) + reinterpret_cast<iTULanes>(B));
}

inline iTLanes SubLanes(iTLanes A, iTLanes B)
{
    return reinterpret_cast<iTLanes>(reinterpret_cast<iTULanes>(A) - reinterpret_cast<iTULanes>(B));
}

// Lane k of the result is lane k - 1 of V; lane 0 is lane 3 of Before.
inline iTLanes ShiftLanes(iTLanes V, iTLanes Before)
{
#if defined(__clang__)
    return __builtin_shufflevector(V, Before, 7, 0, 1, 2);
#else
    return __builtin_shuffle(V, Before, iTLanes{7, 0, 1, 2});
#endif
}

}  // namespace

std::size_t iTNWMatrix::MovesBytes(std::int32_t R, std::int32_t C)
{
    const std::size_t InnerRows = R > 2 ? static_cast<std::size_t>(R - 2) : 0;
    const std::size_t Strips = (InnerRows + NWStrip - 1) / NWStrip;
    return Strips * NWStrip * (static_cast<std::size_t>(C) + 5) + static_cast<std::size_t>(R) +
           static_cast<std::size_t>(C);
}

std::size_t iTNWMatrix::MoveIndex(std::int32_t I, std::int32_t J, std::int32_t M, std::int32_t N)
{
    const std::size_t StripBytes = NWStrip * (static_cast<std::size_t>(N) + 6);
    const std::size_t Strips = (static_cast<std::size_t>(M > 1 ? M - 1 : 0) + NWStrip - 1) / NWStrip;
    const std::size_t EndBase = Strips * StripBytes;
    if (I == M)  // end row and corner
        return EndBase + static_cast<std::size_t>(M) + 1 + static_cast<std::size_t>(J);
    if (J == N)  // end column
        return EndBase + static_cast<std::size_t>(I);
    const auto Strip = static_cast<std::size_t>((I - 1) / NWStrip);
    const auto Lane = static_cast<std::size_t>((I - 1) % NWStrip);
    const std::size_t Step = static_cast<std::size_t>(J) + Lane;  // the step that filled the cell
    return Strip * StripBytes + (Step - 1) * NWStrip + Lane;
}

// Fills the inner rows FirstRow .. FirstRow + Active - 1 and their end-column cells. Lane k
// holds row FirstRow + k one column behind lane k - 1, so at each step every lane reads what
// the lane before it wrote the step before: the gap score above and, through Diag, the main
// score up-left. The K dependency chains along the rows thus run side by side.
void iTAlignerState::FillStrip(std::int32_t FirstRow, std::int32_t Active)
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    const std::int32_t GX = Scores.GapExists;
    const std::int32_t GE = Scores.GapExtend;
    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    const std::int32_t BorderGap = Sub(MinusInfinity, GE);
    std::int32_t* Main = NWMatrix.Main.data();
    std::int32_t* GapExt = NWMatrix.GapExt.data();
    const std::int32_t* BRev = NWMatrix.BReversed.data();
    std::uint8_t* Moves = NWMatrix.Moves.get() + static_cast<std::size_t>((FirstRow - 1) / NWStrip) *
                                                     NWStrip * (static_cast<std::size_t>(n) + 6);

    // Lane k of group g stands for row FirstRow + 4 g + k.
    iTLanes Letter[Groups];  // the rows' letters; -1 in unused lanes matches no letter
    iTLanes G[Groups];       // gap score minus GapExtend of each row's last cell
    iTLanes Cur[Groups];     // main score of each row's last cell
    iTLanes Diag[Groups];    // main score up-left of each row's next cell
    std::int32_t Border = Main[0];
    for (int k = 0; k < NWStrip; ++k) {
        const std::int32_t r = FirstRow + k;
        const int g = k / LanesPerGroup;
        const int l = k % LanesPerGroup;
        Letter[g][l] = k < Active ? static_cast<unsigned char>((*FTextA)[static_cast<std::size_t>(r)]) : -1;
        G[g][l] = BorderGap;
        Diag[g][l] = Border;
        Border = k < Active ? Sub(PairScore((*FTextA)[static_cast<std::size_t>(r)], (*FTextB)[0]),
                                  EndGapCost(FX, FE, r))
                            : 0;
        Cur[g][l] = Border;
    }
    const int Out = Active - 1;  // the lane whose row the next strip reads
    Main[0] = Cur[Out / LanesPerGroup][Out % LanesPerGroup];
    GapExt[0] = BorderGap;

    const iTLanes EQ = Scores.Equal - iTLanes{};
    const iTLanes NE = Scores.NotEqual - iTLanes{};
    const iTLanes GXv = GX - iTLanes{};
    const iTLanes GEv = GE - iTLanes{};
    const iTLanes One = 1 - iTLanes{};
    const iTLanes Zero = 0 - iTLanes{};
    const iTLanes Two = 2 - iTLanes{};
    const iTLanes Twelve = 12 - iTLanes{};
    const iTLanes LaneNo = {0, 1, 2, 3};

    // One step; Masked keeps lanes outside columns 1 .. n - 1 as they are.
    auto Step = [&](std::int32_t t, bool Masked) {
        const bool InRange = t <= n - 1;
        const iTLanes First = {0, 0, 0, InRange ? GapExt[t] : 0};
        const iTLanes FirstMain = {0, 0, 0, InRange ? Main[t] : 0};
        iTLanes Up[Groups];
        iTLanes NextDiag[Groups];
        for (int g = 0; g < Groups; ++g) {
            Up[g] = ShiftLanes(G[g], g == 0 ? First : G[g - 1]);
            NextDiag[g] = ShiftLanes(Cur[g], g == 0 ? FirstMain : Cur[g - 1]);
        }
        const std::int32_t* BLetters = BRev + (n - 1 - t + (NWStrip - 1));
        for (int g = 0; g < Groups; ++g) {
            iTLanes B;
            __builtin_memcpy(&B, BLetters + g * LanesPerGroup, sizeof B);
            const iTLanes LeftWins = G[g] >= Up[g];
            const iTLanes LU = LeftWins ? G[g] : Up[g];
            const iTLanes LUMove = LeftWins ? One : Zero;
            const iTLanes D = AddLanes(Letter[g] == B ? EQ : NE, Diag[g]);
            const iTLanes MainLU = LU >= D;
            const iTLanes Score = MainLU ? LU : D;
            const iTLanes MainMove = MainLU ? LUMove : Two;
            const iTLanes Open = SubLanes(Score, GXv);
            const iTLanes GapLU = LU >= Open;
            const iTLanes Gap = GapLU ? LU : Open;
            const iTLanes GapMove = GapLU ? (LUMove << 2) : Twelve;
            const iTLaneBytes Bytes = __builtin_convertvector(MainMove | GapMove, iTLaneBytes);
            __builtin_memcpy(Moves + static_cast<std::size_t>(t - 1) * NWStrip + g * LanesPerGroup, &Bytes,
                             sizeof Bytes);
            const iTLanes NewG = SubLanes(Gap, GEv);
            if (Masked) {
                const iTLanes Column = t - g * LanesPerGroup - LaneNo;
                const iTLanes Live = (Column >= 1) & (Column <= n - 1);
                G[g] = Live ? NewG : G[g];
                Cur[g] = Live ? Score : Cur[g];
                Diag[g] = Live ? NextDiag[g] : Diag[g];
            } else {
                G[g] = NewG;
                Cur[g] = Score;
                Diag[g] = NextDiag[g];
            }
        }
        const std::int32_t j = t - Out;
        if (j >= 1 && j <= n - 1) {
            Main[j] = Cur[Out / LanesPerGroup][Out % LanesPerGroup];
            GapExt[j] = G[Out / LanesPerGroup][Out % LanesPerGroup];
        }
    };

    const std::int32_t Last = n - 1 + NWStrip - 1;
    std::int32_t t = 1;
    for (; t < NWStrip && t <= Last; ++t) Step(t, true);
    if (Active == NWStrip)
        for (; t <= n - 1; ++t) Step(t, false);
    for (; t <= Last; ++t) Step(t, true);

    // End column: A[r] against B's end marker, or B's end marker against a gap.
    for (int k = 0; k < Active; ++k) {
        const std::int32_t r = FirstRow + k;
        const std::int32_t F = EndGapCost(FX, FE, m - 1 - r);
        const int g = k / LanesPerGroup;
        const int l = k % LanesPerGroup;
        StoreBest(Sub(Add(PairScore((*FTextA)[static_cast<std::size_t>(r)], '\0'), Diag[g][l]), F),
                  Impossible, Sub(G[g][l], F), MoveDiagonal, NWMatrix.EndColumn[r],
                  NWMatrix.Moves[iTNWMatrix::MoveIndex(r, n, m, n)]);
    }
}

void iTAlignerState::FillNWMatrix()
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const std::string& B = *FTextB;
    const auto n = static_cast<std::int32_t>(B.size());
    // TextB backwards, padded on both sides, so that the letters the lanes of one step
    // face (B[t], B[t - 1], ...) lie side by side.
    std::vector<std::int32_t>& BRev = NWMatrix.BReversed;
    GrowTo(BRev, n + 2 * NWStrip);
    std::fill(BRev.begin(), BRev.begin() + n + 2 * NWStrip, -2);
    for (std::int32_t j = 0; j < n; ++j)
        BRev[static_cast<std::size_t>(n - 1 - j + NWStrip - 1)] =
            static_cast<unsigned char>(B[static_cast<std::size_t>(j)]);
    for (std::int32_t i = 1; i <= m - 1; i += NWStrip) FillStrip(i, std::min(NWStrip, m - i));
}

void iTAlignerState::FillNWMatrixEnds()
{
    const std::string& B = *FTextB;
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(B.size());
    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    const std::int32_t* Main = NWMatrix.Main.data();  // row m - 1 now
    const std::int32_t* GapExt = NWMatrix.GapExt.data();
    std::uint8_t* EndMoves = NWMatrix.Moves.get() + iTNWMatrix::MoveIndex(m, 0, m, n);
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
        const std::uint8_t Cell = NWMatrix.Moves[iTNWMatrix::MoveIndex(a, b, m, n)];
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
