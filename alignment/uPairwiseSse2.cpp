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
inline iTLanes AddLanes(iTLanes a, iTLanes b)
{
    return reinterpret_cast<iTLanes>(reinterpret_cast<iTULanes>(a) + reinterpret_cast<iTULanes>(b));
}

inline iTLanes SubLanes(iTLanes a, iTLanes b)
{
    return reinterpret_cast<iTLanes>(reinterpret_cast<iTULanes>(a) - reinterpret_cast<iTULanes>(b));
}

// Lane k of the result is lane k - 1 of v; lane 0 is lane 3 of before.
inline iTLanes ShiftLanes(iTLanes v, iTLanes before)
{
#if defined(__clang__)
    return __builtin_shufflevector(v, before, 7, 0, 1, 2);
#else
    return __builtin_shuffle(v, before, iTLanes{7, 0, 1, 2});
#endif
}

// Four bits per lane, group G in bits 16 G and up.
inline std::uint32_t LaneBits(const iTLanes (&mask)[Groups])
{
    std::uint32_t bits = 0;
    for (int g = 0; g < Groups; ++g)
        bits |= static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask[g]))) << (16 * g);
    return bits;
}

template <bool StoreMoves, bool Table>
void Fill(const iTStripJob& job)
{
    const std::int32_t cols = job.Cols;
    const std::int32_t active = job.Active;
    const std::int32_t borderGap = WrapSub(MinusInfinity, job.GE);
    const auto* bRev = static_cast<const std::int32_t*>(job.BReversed);

    // Lane k of group g stands for row FirstRow + 4 g + k.
    // The rows' letters; -1 in unused lanes matches no letter. With a table, the offsets of
    // the rows' codes in it (0 in unused lanes).
    iTLanes letter[Groups];
    iTLanes gap[Groups];   // gap score minus GapExtend of each row's last cell
    iTLanes cur[Groups];   // main score of each row's last cell
    iTLanes diag[Groups];  // main score up-left of each row's next cell
    std::int32_t border = job.InMain[0];
    for (int k = 0; k < Height; ++k) {
        const std::int32_t r = job.FirstRow + k;
        const int g = k / LanesPerGroup;
        const int l = k % LanesPerGroup;
        if constexpr (Table)
            letter[g][l] = k < active ? job.A[r] * SubstSide : 0;
        else
            letter[g][l] = k < active ? job.A[r] : -1;
        gap[g][l] = borderGap;
        diag[g][l] = border;
        border = k < active ? BorderMain(job, r) : 0;
        cur[g][l] = border;
    }
    const int out = active - 1;  // the lane whose row the next strip reads
    job.OutMain[0] = cur[out / LanesPerGroup][out % LanesPerGroup];
    job.OutGapExt[0] = borderGap;

    const iTLanes eq = job.EQ - iTLanes{};
    const iTLanes ne = job.NE - iTLanes{};
    const iTLanes gx = job.GX - iTLanes{};
    const iTLanes ge = job.GE - iTLanes{};
    const iTLanes laneNo = {0, 1, 2, 3};

    // One step; masked keeps lanes outside columns 1 .. cols - 1 as they are.
    auto step = [&](std::int32_t t, bool masked) {
        const bool inRange = t <= cols - 1;
        const iTLanes first = {0, 0, 0, inRange ? job.InGapExt[t] : 0};
        const iTLanes firstMain = {0, 0, 0, inRange ? job.InMain[t] : 0};
        iTLanes up[Groups];
        iTLanes nextDiag[Groups];
        for (int g = 0; g < Groups; ++g) {
            up[g] = ShiftLanes(gap[g], g == 0 ? first : gap[g - 1]);
            nextDiag[g] = ShiftLanes(cur[g], g == 0 ? firstMain : cur[g - 1]);
        }
        const std::int32_t* bLetters = bRev + (job.N - 1 - t + MaxStripHeight);
        iTLanes leftWins[Groups];
        iTLanes mainLu[Groups];
        iTLanes gapLu[Groups];
        for (int g = 0; g < Groups; ++g) {
            iTLanes b;
            __builtin_memcpy(&b, bLetters + g * LanesPerGroup, sizeof b);
            leftWins[g] = gap[g] >= up[g];
            const iTLanes lu = leftWins[g] ? gap[g] : up[g];
            iTLanes pair;
            if constexpr (Table) {
                for (int l = 0; l < LanesPerGroup; ++l) pair[l] = job.Subst[letter[g][l] + b[l]];
            } else {
                pair = letter[g] == b ? eq : ne;
            }
            const iTLanes d = AddLanes(pair, diag[g]);
            mainLu[g] = lu >= d;
            const iTLanes score = mainLu[g] ? lu : d;
            const iTLanes open = SubLanes(score, gx);
            gapLu[g] = lu >= open;
            const iTLanes newG = SubLanes(gapLu[g] ? lu : open, ge);
            if (masked) {
                const iTLanes column = t - g * LanesPerGroup - laneNo;
                const iTLanes live = (column >= 1) & (column <= cols - 1);
                gap[g] = live ? newG : gap[g];
                cur[g] = live ? score : cur[g];
                diag[g] = live ? nextDiag[g] : diag[g];
            } else {
                gap[g] = newG;
                cur[g] = score;
                diag[g] = nextDiag[g];
            }
        }
        if constexpr (StoreMoves) {
            std::uint32_t* words = job.Moves + static_cast<std::size_t>(t - 1) * 3;
            words[0] = LaneBits(leftWins);
            words[1] = LaneBits(mainLu);
            words[2] = LaneBits(gapLu);
        }
        const std::int32_t j = t - out;
        if (j >= 1 && j <= cols - 1) {
            job.OutMain[j] = cur[out / LanesPerGroup][out % LanesPerGroup];
            job.OutGapExt[j] = gap[out / LanesPerGroup][out % LanesPerGroup];
        }
    };

    const std::int32_t last = cols - 1 + Height - 1;
    std::int32_t t = 1;
    for (; t < Height && t <= last; ++t) step(t, true);
    if (active == Height)
        for (; t <= cols - 1; ++t) step(t, false);
    for (; t <= last; ++t) step(t, true);

    for (int k = 0; k < active; ++k) {
        job.EndDiag[k] = diag[k / LanesPerGroup][k % LanesPerGroup];
        job.EndGapExt[k] = gap[k / LanesPerGroup][k % LanesPerGroup];
    }
}

}  // namespace

bool FillStripSse2(const iTStripJob& job)
{
    if (job.Subst) {
        if (job.Moves)
            Fill<true, true>(job);
        else
            Fill<false, true>(job);
    } else if (job.Moves) {
        Fill<true, false>(job);
    } else {
        Fill<false, false>(job);
    }
    return true;
}

#else

bool FillStripSse2(const iTStripJob&)
{
    return false;  // not offered where SSE2 is missing
}

#endif
