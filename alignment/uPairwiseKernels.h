#pragma once

// The strip kernels of the pairwise aligner. A strip is up to one kernel height of consecutive
// inner rows, filled from the row above it; every kernel computes the same scores and the same
// moves as FillStripPlain (uPairwiseAligner.cpp), which states the recurrences cell by cell.
//
// Moves of a strip: lane k holds row FirstRow + k one column behind lane k - 1, so cell
// (FirstRow + k, j) is filled at step j + k (steps 1 .. Cols + Height - 2). Each step stores three
// words with lane k's bit at k * (32 / Height):
//   word 0  Left >= Up: the choice between the two gap candidates, shared by both layers
//   word 1  the main layer took that gap candidate (else the diagonal)
//   word 2  the gap layer took that gap candidate (else it opened from the main layer)
// Bits of cells outside the strip's columns mean nothing.
//
// This header is also compiled with wider instruction sets (uPairwiseAvx2.cpp,
// uPairwiseAvx512.cpp): it only holds plain data and functions of internal linkage.

#include <cstddef>
#include <cstdint>

// Gap layer of the border cells: far enough above the smallest value that subtracting a
// penalty does not wrap.
constexpr std::int32_t MinusInfinity = -1073741823;
// A candidate that does not exist in the end row and the end column; only compared.
constexpr std::int32_t Impossible = -2147483647;

// Moves of the trace back. The layer a move comes from follows from the move itself:
// up and left come from the gap layer, diagonal and open from the main layer.
constexpr std::uint8_t MoveUp = 0;
constexpr std::uint8_t MoveLeft = 1;
constexpr std::uint8_t MoveDiagonal = 2;
constexpr std::uint8_t MoveOpen = 3;

// Side of a substitution table; codes are below it.
constexpr std::int32_t SubstSide = 32;

// Rows of one strip and padding of the reversed letters, for the tallest kernel.
constexpr std::int32_t MaxStripHeight = 32;

struct iTStripJob {
    const unsigned char* A = nullptr;  // the row text (TextA) and the column text (TextB)
    const unsigned char* B = nullptr;
    // TextB backwards in the kernel's lane type (int32 or int16): letter j at
    // N - 1 - j + MaxStripHeight, padded with -2 on both sides (0 with a table).
    const void* BReversed = nullptr;
    // Null: letters score EQ when equal, else NE. Else the letters are codes below
    // SubstSide and the pair (x, y) scores Subst[x * SubstSide + y].
    const std::int32_t* Subst = nullptr;
    // With a table, for the 16-bit kernels: per code c, the scores of c against BReversed's
    // letters at Profile + c * ProfileStride, laid out as BReversed, with MaxStripHeight
    // zeros in front.
    const std::int16_t* Profile = nullptr;
    std::size_t ProfileStride = 0;
    std::int32_t N = 0;         // TextB's length
    std::int32_t FirstRow = 0;  // first inner row of the strip (1 .. TextA length - 1)
    std::int32_t Active = 0;    // rows of the strip, 1 .. the kernel's height
    std::int32_t Cols = 0;      // columns 0 .. Cols - 1 are filled (1 .. N); the rest is not needed
    std::int32_t GX = 0, GE = 0, FX = 0, FE = 0, EQ = 0, NE = 0;
    const std::int32_t* InMain = nullptr;    // row FirstRow - 1: main layer, columns 0 .. Cols - 1
    const std::int32_t* InGapExt = nullptr;  // and its gap layer minus GapExtend
    std::int32_t* OutMain = nullptr;         // the strip's last row, the same way
    std::int32_t* OutGapExt = nullptr;
    std::int32_t* EndDiag = nullptr;    // per row r of the strip: main(r - 1, Cols - 1)
    std::int32_t* EndGapExt = nullptr;  // and gap(r, Cols - 1) minus GapExtend
    std::uint32_t* Moves = nullptr;     // the strip's moves, or null for scores only
};

// Fills one strip; false when the kernel cannot represent the scores (then nothing it wrote
// counts and a 32-bit kernel must fill the strip).
typedef bool (*iTStripKernel)(const iTStripJob& job);

bool FillStripPlain(const iTStripJob& job);        // height 32, one cell at a time
bool FillStripSse2(const iTStripJob& job);         // height 8, 32-bit wrapping lanes
bool FillStripAvx2Short(const iTStripJob& job);    // height 16, 16-bit saturating lanes
bool FillStripAvx512Short(const iTStripJob& job);  // height 32, 16-bit saturating lanes
// Whether the build holds the 16-bit kernels (their files need the compiler's flags for them).
extern const bool Avx2ShortBuilt;
extern const bool Avx512ShortBuilt;

// Largest scoring value (in absolute terms) for the 16-bit kernels; with it, every score the
// recurrences build from in-range neighbours stays 4 * ShortMaxValue inside the lane limits.
constexpr std::int32_t ShortMaxValue = 1024;
// A 16-bit score (relative to the strip's base) beyond this is too near the lane limits.
constexpr std::int32_t ShortLimit = 32767 - 4 * ShortMaxValue;

namespace {

// Scores wrap around in two's complement: compute unsigned, convert back.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// FX + k * FE, wrapping.
inline std::int32_t EndGapCost(std::int32_t fx, std::int32_t fe, std::int32_t k)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(fx) +
                                     static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(fe));
}

// The score of letters x and y facing each other.
inline std::int32_t PairOf(const iTStripJob& j, unsigned char x, unsigned char y)
{
    if (j.Subst) return j.Subst[x * SubstSide + y];
    return x == y ? j.EQ : j.NE;
}

// main(r, 0): the row's letter r against B's first letter after an end gap of r letters.
inline std::int32_t BorderMain(const iTStripJob& j, std::int32_t r)
{
    return WrapSub(PairOf(j, j.A[r], j.B[0]), EndGapCost(j.FX, j.FE, r));
}

// The main and gap moves (bits 0-1 and 2-3) of the cell whose three move bits are given.
inline std::uint8_t DecodeMoves(bool leftOverUp, bool mainTookGap, bool gapTookGap)
{
    const std::uint8_t side = leftOverUp ? MoveLeft : MoveUp;
    const std::uint8_t main = mainTookGap ? side : MoveDiagonal;
    const std::uint8_t gap = gapTookGap ? side : MoveOpen;
    return static_cast<std::uint8_t>(main | (gap << 2));
}

}  // namespace
