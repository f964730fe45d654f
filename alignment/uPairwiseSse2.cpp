// The 32-bit strip kernel: eight rows in two groups of four lanes, the vector width every
// x86-64 has (SSE2). Scores wrap exactly like FillStripPlain's, so it fits every scoring.

#include "alignment/uPairwiseKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

constexpr int Height = 8;
constexpr int LanesPerGroup = 4;
constexpr int Groups = Height / LanesPerGroup;
typedef std::int32_t iTLanes __attribute__((vector_size(4 * LanesPerGroup)));
typedef std::uint32_t iTULanes __attribute__((vector_size(4 * LanesPerGroup)));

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

// Four bits per lane, group G in bits 16 G and up.
inline std::uint32_t LaneBits(const iTLanes (&Mask)[Groups])
{
    std::uint32_t Bits = 0;
    for (int g = 0; g < Groups; ++g)
        Bits |= static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(Mask[g]))) << (16 * g);
    return Bits;
}

template <bool StoreMoves>
void Fill(const iTStripJob& J)
{
    const std::int32_t Cols = J.Cols;
    const std::int32_t Active = J.Active;
    const std::int32_t BorderGap = WrapSub(MinusInfinity, J.GE);
    const auto* BRev = static_cast<const std::int32_t*>(J.BReversed);

    // Lane k of group g stands for row FirstRow + 4 g + k.
    iTLanes Letter[Groups];  // the rows' letters; -1 in unused lanes matches no letter
    iTLanes G[Groups];       // gap score minus GapExtend of each row's last cell
    iTLanes Cur[Groups];     // main score of each row's last cell
    iTLanes Diag[Groups];    // main score up-left of each row's next cell
    std::int32_t Border = J.InMain[0];
    for (int k = 0; k < Height; ++k) {
        const std::int32_t r = J.FirstRow + k;
        const int g = k / LanesPerGroup;
        const int l = k % LanesPerGroup;
        Letter[g][l] = k < Active ? J.A[r] : -1;
        G[g][l] = BorderGap;
        Diag[g][l] = Border;
        Border = k < Active ? BorderMain(J, r) : 0;
        Cur[g][l] = Border;
    }
    const int Out = Active - 1;  // the lane whose row the next strip reads
    J.OutMain[0] = Cur[Out / LanesPerGroup][Out % LanesPerGroup];
    J.OutGapExt[0] = BorderGap;

    const iTLanes EQ = J.EQ - iTLanes{};
    const iTLanes NE = J.NE - iTLanes{};
    const iTLanes GX = J.GX - iTLanes{};
    const iTLanes GE = J.GE - iTLanes{};
    const iTLanes LaneNo = {0, 1, 2, 3};

    // One step; Masked keeps lanes outside columns 1 .. Cols - 1 as they are.
    auto Step = [&](std::int32_t t, bool Masked) {
        const bool InRange = t <= Cols - 1;
        const iTLanes First = {0, 0, 0, InRange ? J.InGapExt[t] : 0};
        const iTLanes FirstMain = {0, 0, 0, InRange ? J.InMain[t] : 0};
        iTLanes Up[Groups];
        iTLanes NextDiag[Groups];
        for (int g = 0; g < Groups; ++g) {
            Up[g] = ShiftLanes(G[g], g == 0 ? First : G[g - 1]);
            NextDiag[g] = ShiftLanes(Cur[g], g == 0 ? FirstMain : Cur[g - 1]);
        }
        const std::int32_t* BLetters = BRev + (J.N - 1 - t + MaxStripHeight);
        iTLanes LeftWins[Groups];
        iTLanes MainLU[Groups];
        iTLanes GapLU[Groups];
        for (int g = 0; g < Groups; ++g) {
            iTLanes B;
            __builtin_memcpy(&B, BLetters + g * LanesPerGroup, sizeof B);
            LeftWins[g] = G[g] >= Up[g];
            const iTLanes LU = LeftWins[g] ? G[g] : Up[g];
            const iTLanes D = AddLanes(Letter[g] == B ? EQ : NE, Diag[g]);
            MainLU[g] = LU >= D;
            const iTLanes Score = MainLU[g] ? LU : D;
            const iTLanes Open = SubLanes(Score, GX);
            GapLU[g] = LU >= Open;
            const iTLanes NewG = SubLanes(GapLU[g] ? LU : Open, GE);
            if (Masked) {
                const iTLanes Column = t - g * LanesPerGroup - LaneNo;
                const iTLanes Live = (Column >= 1) & (Column <= Cols - 1);
                G[g] = Live ? NewG : G[g];
                Cur[g] = Live ? Score : Cur[g];
                Diag[g] = Live ? NextDiag[g] : Diag[g];
            } else {
                G[g] = NewG;
                Cur[g] = Score;
                Diag[g] = NextDiag[g];
            }
        }
        if constexpr (StoreMoves) {
            std::uint32_t* Words = J.Moves + static_cast<std::size_t>(t - 1) * 3;
            Words[0] = LaneBits(LeftWins);
            Words[1] = LaneBits(MainLU);
            Words[2] = LaneBits(GapLU);
        }
        const std::int32_t j = t - Out;
        if (j >= 1 && j <= Cols - 1) {
            J.OutMain[j] = Cur[Out / LanesPerGroup][Out % LanesPerGroup];
            J.OutGapExt[j] = G[Out / LanesPerGroup][Out % LanesPerGroup];
        }
    };

    const std::int32_t Last = Cols - 1 + Height - 1;
    std::int32_t t = 1;
    for (; t < Height && t <= Last; ++t) Step(t, true);
    if (Active == Height)
        for (; t <= Cols - 1; ++t) Step(t, false);
    for (; t <= Last; ++t) Step(t, true);

    for (int k = 0; k < Active; ++k) {
        J.EndDiag[k] = Diag[k / LanesPerGroup][k % LanesPerGroup];
        J.EndGapExt[k] = G[k / LanesPerGroup][k % LanesPerGroup];
    }
}

}  // namespace

bool FillStripSse2(const iTStripJob& Job)
{
    if (Job.Moves)
        Fill<true>(Job);
    else
        Fill<false>(Job);
    return true;
}

#else

bool FillStripSse2(const iTStripJob&)
{
    return false;  // not offered where SSE2 is missing
}

#endif
