// The 16-bit strip kernel on AVX-512BW: 32 rows a strip. This file alone is compiled for
// AVX-512BW (alignment/CMakeLists.txt); it is only called where the processor has it.

#include "alignment/uPairwiseKernels.h"

#if defined(__AVX512BW__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the deliberately undefined upper part inside _mm512_extracti32x4_epi32 for an
// uninitialized value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// and, the same way, inside _mm512_shuffle_i64x2 and the 32-bit unpacks.
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include "alignment/uPairwiseShort.h"

namespace {

struct iTAvx512 {
    typedef __m512i V;
    typedef __mmask32 M;
    static constexpr int Lanes = 32;
    // A table's letter scores come from a transposed block of the lanes' profiles every 32
    // steps: one masked load per distinct code and step is slower here.
    static constexpr bool TransposedScores = true;
    // rows[i] lane p becomes rows[p] lane i: rounds of swapping blocks of 16, 8, 4, 2 and 1
    // lanes between rows i and i + B (i without bit B).
    template <int B>
    static void SwapBlocks(V (&rows)[Lanes])
    {
        constexpr int block = B / 4;  // in 64-bit elements
        std::int64_t low[8], high[8];
        for (int e = 0; e < 8; ++e) {
            low[e] = (e & block) == 0 ? e : 8 + e - block;
            high[e] = (e & block) == 0 ? e + block : 8 + e;
        }
        const V lowIndex = _mm512_loadu_si512(low);
        const V highIndex = _mm512_loadu_si512(high);
        for (int i = 0; i < Lanes; ++i)
            if ((i & B) == 0) {
                const V x = rows[i];
                const V y = rows[i + B];
                rows[i] = _mm512_permutex2var_epi64(x, lowIndex, y);
                rows[i + B] = _mm512_permutex2var_epi64(x, highIndex, y);
            }
    }
    static void Transpose(V (&rows)[Lanes])
    {
        for (int i = 0; i < Lanes / 2; ++i) {  // the round of 16: halves, by a cheaper shuffle
            const V x = rows[i];
            const V y = rows[i + Lanes / 2];
            rows[i] = _mm512_shuffle_i64x2(x, y, 0x44);
            rows[i + Lanes / 2] = _mm512_shuffle_i64x2(x, y, 0xEE);
        }
        SwapBlocks<8>(rows);
        SwapBlocks<4>(rows);
        // The rounds of 2 and 1 transpose each 4 x 4 block of lanes within a 64-bit element of
        // four rows: done with in-lane unpacks, cheaper than two rounds of permutes.
        for (int i = 0; i < Lanes; i += 4) {
            const V low01 = _mm512_unpacklo_epi16(rows[i], rows[i + 1]);
            const V low23 = _mm512_unpacklo_epi16(rows[i + 2], rows[i + 3]);
            const V high01 = _mm512_unpackhi_epi16(rows[i], rows[i + 1]);
            const V high23 = _mm512_unpackhi_epi16(rows[i + 2], rows[i + 3]);
            const V low0 = _mm512_unpacklo_epi32(low01, low23);     // rows 0, 1 of element 0
            const V low1 = _mm512_unpackhi_epi32(low01, low23);     // rows 2, 3 of element 0
            const V high0 = _mm512_unpacklo_epi32(high01, high23);  // rows 0, 1 of element 1
            const V high1 = _mm512_unpackhi_epi32(high01, high23);  // rows 2, 3 of element 1
            rows[i] = _mm512_unpacklo_epi64(low0, high0);
            rows[i + 1] = _mm512_unpackhi_epi64(low0, high0);
            rows[i + 2] = _mm512_unpacklo_epi64(low1, high1);
            rows[i + 3] = _mm512_unpackhi_epi64(low1, high1);
        }
    }

    static V Set1(std::int16_t x) { return _mm512_set1_epi16(x); }
    static V Load(const std::int16_t* p) { return _mm512_loadu_si512(p); }
    // Lane k of the result is lane k - 1 of vec; lane 0 is first.
    static V ShiftIn(V vec, std::int16_t first)
    {
        const V index = _mm512_set_epi16(30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                         13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 32);
        return _mm512_permutex2var_epi16(vec, index, _mm512_set1_epi16(first));
    }
    // Lanes whose bit is set.
    static M MaskOf(std::uint32_t bits) { return _cvtu32_mask32(bits); }
    // The lanes of mask from p, the others from src.
    static V LoadInto(V src, M mask, const std::int16_t* p) { return _mm512_mask_loadu_epi16(src, mask, p); }
    static V Adds(V a, V b) { return _mm512_adds_epi16(a, b); }
    static V Subs(V a, V b) { return _mm512_subs_epi16(a, b); }
    static V Max(V a, V b) { return _mm512_max_epi16(a, b); }
    static V Min(V a, V b) { return _mm512_min_epi16(a, b); }
    static M Equal(V a, V b) { return _mm512_cmpeq_epi16_mask(a, b); }
    static V Select(M mask, V ifSet, V ifClear) { return _mm512_mask_blend_epi16(mask, ifClear, ifSet); }
    static std::uint32_t GreaterEqualBits(V a, V b) { return _cvtmask32_u32(_mm512_cmpge_epi16_mask(a, b)); }
    static bool AnyGreater(V a, V b) { return _mm512_cmpgt_epi16_mask(a, b) != 0; }
    // Lanes from .. To (none when to < from).
    static M LaneRange(int from, int to)
    {
        if (to < from) return 0;
        return static_cast<M>(((std::uint64_t{2} << to) - 1) & ~((std::uint64_t{1} << from) - 1));
    }
    static std::int16_t Bottom(V vec)
    {
        return static_cast<std::int16_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(vec)));
    }
    static std::int16_t Top(V vec)
    {
        return static_cast<std::int16_t>(_mm_extract_epi16(_mm512_extracti32x4_epi32(vec, 3), 7));
    }
    static std::int16_t Lane(V vec, int k)
    {
        std::int16_t buffer[Lanes];
        _mm512_storeu_si512(buffer, vec);
        return buffer[k];
    }
};

}  // namespace

bool FillStripAvx512Short(const iTStripJob& job)
{
    return FillStripShort<iTAvx512>(job);
}

const bool Avx512ShortBuilt = true;

#else

bool FillStripAvx512Short(const iTStripJob&)
{
    return false;
}

const bool Avx512ShortBuilt = false;

#endif
