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

inline std::int16_t Clip16(std::int64_t V)
{
    return static_cast<std::int16_t>(V < -32768 ? -32768 : (V > 32767 ? 32767 : V));
}

template <class I, bool StoreMoves>
bool FillShort(const iTStripJob& J)
{
    using V = typename I::V;
    constexpr int Height = I::Lanes;
    const std::int32_t Cols = J.Cols;
    const std::int32_t Active = J.Active;
    const int Out = Active - 1;  // the lane whose row the next strip reads
    const std::int32_t BorderGap = WrapSub(MinusInfinity, J.GE);
    const auto* BRev = static_cast<const std::int16_t*>(J.BReversed);
    if (Cols < 2) return false;  // only border cells: nothing to gain

    std::int32_t Base = J.InMain[0];
    auto Rel = [&](std::int32_t Value) { return Clip16(std::int64_t{Value} - Base); };

    auto Near = [&](std::int32_t Value) {
        return Value - std::int64_t{Base} >= -ShortLimit && Value - std::int64_t{Base} <= ShortLimit;
    };

    std::int16_t Init[4][Height] = {};  // letters, gap, main, diagonal of each lane
    std::int32_t Above = J.InMain[0];   // main(r - 1, 0)
    for (int k = 0; k < Height; ++k) {
        Init[0][k] = k < Active ? static_cast<std::int16_t>(J.A[J.FirstRow + k]) : -1;
        Init[1][k] = -32768;  // the border's gap layer: below every score
        if (k < Active) {
            const std::int32_t Here = BorderMain(J, J.FirstRow + k);
            if (!Near(Above) || !Near(Here)) return false;
            Init[3][k] = Rel(Above);
            Init[2][k] = Rel(Here);
            Above = Here;
        }
    }
    J.OutMain[0] = Above;  // row FirstRow + Out, column 0
    J.OutGapExt[0] = BorderGap;

    const V Letter = I::Load(Init[0]);
    V G = I::Load(Init[1]);     // gap score minus GapExtend of each row's last cell
    V Cur = I::Load(Init[2]);   // main score of each row's last cell
    V Diag = I::Load(Init[3]);  // main score up-left of each row's next cell
    const V EQ = I::Set1(static_cast<std::int16_t>(J.EQ));
    const V NE = I::Set1(static_cast<std::int16_t>(J.NE));
    const V GX = I::Set1(static_cast<std::int16_t>(J.GX));
    const V GE = I::Set1(static_cast<std::int16_t>(J.GE));
    const V Limit = I::Set1(ShortLimit);
    const V MinusLimit = I::Set1(-ShortLimit);
    V Low = I::Set1(0);  // the smallest and largest new main scores since the last check
    V High = I::Set1(0);

    // One step; Masked keeps lanes outside columns 1 .. Cols - 1 and unused lanes as they are.
    auto Step = [&](std::int32_t t, bool Masked) {
        const bool InRange = t <= Cols - 1;
        const V Up = I::ShiftIn(G, InRange ? Rel(J.InGapExt[t]) : 0);
        const V NextDiag = I::ShiftIn(Cur, InRange ? Rel(J.InMain[t]) : 0);
        const V B = I::Load(BRev + (J.N - 1 - t + MaxStripHeight));
        const V D = I::Adds(Diag, I::Select(I::Equal(Letter, B), EQ, NE));
        const V LU = I::Max(G, Up);
        const V Score = I::Max(LU, D);
        const V Open = I::Subs(Score, GX);
        const V NewG = I::Subs(I::Max(LU, Open), GE);
        if constexpr (StoreMoves) {
            std::uint32_t* Words = J.Moves + static_cast<std::size_t>(t - 1) * 3;
            Words[0] = I::GreaterEqualBits(G, Up);
            Words[1] = I::GreaterEqualBits(LU, D);
            Words[2] = I::GreaterEqualBits(LU, Open);
        }
        if (Masked) {
            // Live lanes: column t - k within 1 .. Cols - 1, and k < Active.
            const int From = t - (Cols - 1) > 0 ? t - (Cols - 1) : 0;
            const int To = t - 1 < Out ? t - 1 : Out;
            const auto Live = I::LaneRange(From, To);
            G = I::Select(Live, NewG, G);
            Cur = I::Select(Live, Score, Cur);
            Diag = I::Select(Live, NextDiag, Diag);
            Low = I::Select(Live, I::Min(Low, Score), Low);
            High = I::Select(Live, I::Max(High, Score), High);
            const std::int32_t j = t - Out;
            if (j >= 1 && j <= Cols - 1) {
                J.OutMain[j] = Base + I::Lane(Cur, Out);
                J.OutGapExt[j] = Base + I::Lane(G, Out);
            }
        } else {
            G = NewG;
            Cur = Score;
            Diag = NextDiag;
            Low = I::Min(Low, Score);
            High = I::Max(High, Score);
            J.OutMain[t - Out] = Base + I::Top(Cur);
            J.OutGapExt[t - Out] = Base + I::Top(G);
        }
    };
    auto InLimits = [&]() { return !I::AnyGreater(High, Limit) && !I::AnyGreater(MinusLimit, Low); };
    // Moves the base to lane 0's main score. Only between steps where every used lane holds a
    // real score (no border value, which must stay at the bottom).
    auto Rebase = [&]() {
        const std::int16_t Delta = I::Bottom(Cur);
        Base += Delta;
        const V D = I::Set1(Delta);
        G = I::Subs(G, D);
        Cur = I::Subs(Cur, D);
        Diag = I::Subs(Diag, D);
        Low = I::Set1(0);
        High = I::Set1(0);
    };

    const std::int32_t Last = Cols - 1 + Height - 1;
    std::int32_t t = 1;
    for (; t < Height && t <= Last; ++t) Step(t, true);
    const bool Full = Active == Height;
    while (t <= Cols - 1) {
        if (t % 32 == 0 && t > Height) {  // every lane past its border cell
            if (!InLimits()) return false;
            Rebase();
        }
        const std::int32_t End = (t | 31) < Cols - 1 ? (t | 31) : Cols - 1;
        if (Full)
            for (; t <= End; ++t) Step(t, false);
        else
            for (; t <= End; ++t) Step(t, true);
    }
    for (; t <= Last; ++t) Step(t, true);
    if (!InLimits()) return false;

    for (int k = 0; k < Active; ++k) {
        J.EndDiag[k] = Base + I::Lane(Diag, k);
        J.EndGapExt[k] = Base + I::Lane(G, k);
    }
    J.EndDiag[0] = J.InMain[Cols - 1];
    return true;
}

template <class I>
bool FillStripShort(const iTStripJob& Job)
{
    return Job.Moves ? FillShort<I, true>(Job) : FillShort<I, false>(Job);
}

}  // namespace
