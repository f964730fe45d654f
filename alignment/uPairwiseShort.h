#pragma once

// The 16-bit strip kernel, written once for the instruction sets in the traits I (see
// uPairwiseAvx2.cpp and uPairwiseAvx512.cpp, the only files that include this one).
//
// Each lane holds a score relative to a 32-bit base that follows the strip along the row
// (rebased every 32 steps on lane 0), with saturating arithmetic. It is only run when the
// scoring guarantees that no 32-bit sum wraps (see ShortScoresSafe), so the plain recurrences
// compute exact integers. Saturation then only changes a comparison whose winner lies at a
// lane limit: a candidate clipped low stays below any in-range rival, one clipped high wins
// and is clipped itself. Every new main score of a live lane is therefore checked against
// ShortLimit, and the strip is refused (false) when one lies beyond it; within the limit all
// moves and outputs equal FillStripPlain's.

#include <cstddef>
#include <cstdint>

#include "alignment/uPairwiseKernels.h"

namespace {

inline std::int16_t Clip16(std::int64_t v)
{
    return static_cast<std::int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

template <class I, bool StoreMoves, bool Table>
bool FillShort(const iTStripJob& job)
{
    using V = typename I::V;
    constexpr int height = I::Lanes;
    const std::int32_t cols = job.Cols;
    const std::int32_t active = job.Active;
    const int out = active - 1;  // the lane whose row the next strip reads
    const std::int32_t borderGap = WrapSub(MinusInfinity, job.GE);
    const auto* bRev = static_cast<const std::int16_t*>(job.BReversed);
    if (cols < 2) return false;  // only border cells: nothing to gain

    std::int32_t base = job.InMain[0];
    auto rel = [&](std::int32_t value) { return Clip16(std::int64_t{value} - base); };

    auto near = [&](std::int32_t value) {
        return value - std::int64_t{base} >= -ShortLimit && value - std::int64_t{base} <= ShortLimit;
    };

    std::int16_t init[4][height] = {};   // letters, gap, main, diagonal of each lane
    std::int32_t above = job.InMain[0];  // main(r - 1, 0)
    for (int k = 0; k < height; ++k) {
        init[0][k] = k < active ? static_cast<std::int16_t>(job.A[job.FirstRow + k]) : -1;
        init[1][k] = -32768;  // the border's gap layer: below every score
        if (k < active) {
            const std::int32_t here = BorderMain(job, job.FirstRow + k);
            if (!near(above) || !near(here)) return false;
            init[3][k] = rel(above);
            init[2][k] = rel(here);
            above = here;
        }
    }
    job.OutMain[0] = above;  // row FirstRow + out, column 0
    job.OutGapExt[0] = borderGap;

    const V letter = I::Load(init[0]);
    // With a table: the strip's distinct row codes, each with its lanes and its profile; a
    // step's letter scores are then one masked load per distinct code.
    const std::int16_t* profiles[height] = {};
    typename I::M masks[height] = {};
    int codes = 0;
    if constexpr (Table) {
        std::uint32_t bits[height] = {};
        unsigned char seen[height] = {};
        for (int k = 0; k < active; ++k) {
            const unsigned char c = job.A[job.FirstRow + k];
            int i = 0;
            while (i < codes && seen[i] != c) ++i;
            if (i == codes) {
                seen[codes] = c;
                profiles[codes++] = job.Profile + c * job.ProfileStride;
            }
            bits[i] |= std::uint32_t{1} << k;
        }
        for (int i = 0; i < codes; ++i) masks[i] = I::MaskOf(bits[i]);
    }
    V g = I::Load(init[1]);     // gap score minus GapExtend of each row's last cell
    V cur = I::Load(init[2]);   // main score of each row's last cell
    V diag = I::Load(init[3]);  // main score up-left of each row's next cell
    const V eq = I::Set1(static_cast<std::int16_t>(job.EQ));
    const V ne = I::Set1(static_cast<std::int16_t>(job.NE));
    const V gx = I::Set1(static_cast<std::int16_t>(job.GX));
    const V ge = I::Set1(static_cast<std::int16_t>(job.GE));
    const V limit = I::Set1(ShortLimit);
    const V minusLimit = I::Set1(-ShortLimit);
    V low = I::Set1(0);  // the smallest and largest new main scores since the last check
    V high = I::Set1(0);

    // One step; masked keeps lanes outside columns 1 .. cols - 1 and unused lanes as they are.
    // given: the step's letter scores, when already known.
    auto step = [&](std::int32_t t, bool masked, const V* given = nullptr) {
        const bool inRange = t <= cols - 1;
        const V up = I::ShiftIn(g, inRange ? rel(job.InGapExt[t]) : 0);
        const V nextDiag = I::ShiftIn(cur, inRange ? rel(job.InMain[t]) : 0);
        const std::size_t at = static_cast<std::size_t>(job.N - 1 - t + MaxStripHeight);
        V pair;
        if constexpr (Table) {
            if (given) {
                pair = *given;
            } else {
                pair = I::Set1(0);
                for (int i = 0; i < codes; ++i) pair = I::LoadInto(pair, masks[i], profiles[i] + at);
            }
        } else {
            pair = I::Select(I::Equal(letter, I::Load(bRev + at)), eq, ne);
        }
        const V d = I::Adds(diag, pair);
        const V lu = I::Max(g, up);
        const V score = I::Max(lu, d);
        const V open = I::Subs(score, gx);
        const V newG = I::Subs(I::Max(lu, open), ge);
        if constexpr (StoreMoves) {
            std::uint32_t* words = job.Moves + static_cast<std::size_t>(t - 1) * 3;
            words[0] = I::GreaterEqualBits(g, up);
            words[1] = I::GreaterEqualBits(lu, d);
            words[2] = I::GreaterEqualBits(lu, open);
        }
        if (masked) {
            // Live lanes: column t - k within 1 .. cols - 1, and k < Active.
            const int from = t - (cols - 1) > 0 ? t - (cols - 1) : 0;
            const int to = t - 1 < out ? t - 1 : out;
            const auto live = I::LaneRange(from, to);
            g = I::Select(live, newG, g);
            cur = I::Select(live, score, cur);
            diag = I::Select(live, nextDiag, diag);
            low = I::Select(live, I::Min(low, score), low);
            high = I::Select(live, I::Max(high, score), high);
            const std::int32_t j = t - out;
            if (j >= 1 && j <= cols - 1) {
                job.OutMain[j] = base + I::Lane(cur, out);
                job.OutGapExt[j] = base + I::Lane(g, out);
            }
        } else {
            g = newG;
            cur = score;
            diag = nextDiag;
            low = I::Min(low, score);
            high = I::Max(high, score);
            job.OutMain[t - out] = base + I::Top(cur);
            job.OutGapExt[t - out] = base + I::Top(g);
        }
    };
    auto inLimits = [&]() { return !I::AnyGreater(high, limit) && !I::AnyGreater(minusLimit, low); };
    // Moves the base to lane 0's main score. Only between steps where every used lane holds a
    // real score (no border value, which must stay at the bottom).
    auto rebase = [&]() {
        const std::int16_t delta = I::Bottom(cur);
        base += delta;
        const V d = I::Set1(delta);
        g = I::Subs(g, d);
        cur = I::Subs(cur, d);
        diag = I::Subs(diag, d);
        low = I::Set1(0);
        high = I::Set1(0);
    };

    const std::int32_t last = cols - 1 + height - 1;
    const bool full = active == height;
    // With a table and a full strip: the letter scores of steps First .. First + height - 1,
    // from lane k's run of its profile (one load a lane) turned into one vector a step.
    V chunk[height];
    std::int32_t chunkFirst = -2 * height;
    auto scoresOf = [&](std::int32_t t) -> const V* {
        if constexpr (Table && I::TransposedScores) {
            if (!full) return nullptr;
            if (t - chunkFirst >= height) {
                chunkFirst = t;
                for (int k = 0; k < height; ++k)
                    chunk[k] = I::Load(job.Profile + job.A[job.FirstRow + k] * job.ProfileStride +
                                       (job.N - 1 - (t + height - 1) + MaxStripHeight + k));
                I::Transpose(chunk);  // chunk[e]: step First + height - 1 - e
            }
            return &chunk[chunkFirst + height - 1 - t];
        } else {
            (void)t;
            return nullptr;
        }
    };
    std::int32_t t = 1;
    for (; t < height && t <= last; ++t) step(t, true, scoresOf(t));
    while (t <= cols - 1) {
        if (t % 32 == 0 && t > height) {  // every lane past its border cell
            if (!inLimits()) return false;
            rebase();
        }
        const std::int32_t end = (t | 31) < cols - 1 ? (t | 31) : cols - 1;
        if (full)
            for (; t <= end; ++t) step(t, false, scoresOf(t));
        else
            for (; t <= end; ++t) step(t, true);
    }
    for (; t <= last; ++t) step(t, true, scoresOf(t));
    if (!inLimits()) return false;

    for (int k = 0; k < active; ++k) {
        job.EndDiag[k] = base + I::Lane(diag, k);
        job.EndGapExt[k] = base + I::Lane(g, k);
    }
    job.EndDiag[0] = job.InMain[cols - 1];
    return true;
}

template <class I>
bool FillStripShort(const iTStripJob& job)
{
    if (job.Subst) return job.Moves ? FillShort<I, true, true>(job) : FillShort<I, false, true>(job);
    return job.Moves ? FillShort<I, true, false>(job) : FillShort<I, false, false>(job);
}

}  // namespace
