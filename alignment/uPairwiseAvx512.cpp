// The 16-bit strip kernel on AVX-512BW: 32 rows a strip. This file alone is compiled for
// AVX-512BW (alignment/CMakeLists.txt); it is only called where the processor has it.

#include "alignment/uPairwiseKernels.h"

#if defined(__AVX512BW__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the deliberately undefined upper part inside _mm512_extracti32x4_epi32 for an
// uninitialized value.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "alignment/uPairwiseShort.h"

namespace {

struct iTAvx512 {
    typedef __m512i V;
    typedef __mmask32 M;
    static constexpr int Lanes = 32;

    static V Set1(std::int16_t x) { return _mm512_set1_epi16(x); }
    static V Load(const std::int16_t* p) { return _mm512_loadu_si512(p); }
    // Lane k of the result is lane k - 1 of vec; lane 0 is first.
    static V ShiftIn(V vec, std::int16_t first)
    {
        const V index = _mm512_set_epi16(30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                         13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 32);
        return _mm512_permutex2var_epi16(vec, index, _mm512_set1_epi16(first));
    }
    // Lane k: table[index lane k], the table's values fitting in 16 bits.
    static V Gather(const std::int32_t* table, V index)
    {
        const V low = _mm512_i32gather_epi32(_mm512_cvtepi16_epi32(_mm512_castsi512_si256(index)), table, 4);
        const V high =
            _mm512_i32gather_epi32(_mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(index, 1)), table, 4);
        return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(low)),
                                  _mm512_cvtepi32_epi16(high), 1);
    }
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
