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

    static V Set1(std::int16_t X) { return _mm512_set1_epi16(X); }
    static V Load(const std::int16_t* P) { return _mm512_loadu_si512(P); }
    // Lane k of the result is lane k - 1 of Vec; lane 0 is First.
    static V ShiftIn(V Vec, std::int16_t First)
    {
        const V Index = _mm512_set_epi16(30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                         13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 32);
        return _mm512_permutex2var_epi16(Vec, Index, _mm512_set1_epi16(First));
    }
    static V Adds(V A, V B) { return _mm512_adds_epi16(A, B); }
    static V Subs(V A, V B) { return _mm512_subs_epi16(A, B); }
    static V Max(V A, V B) { return _mm512_max_epi16(A, B); }
    static V Min(V A, V B) { return _mm512_min_epi16(A, B); }
    static M Equal(V A, V B) { return _mm512_cmpeq_epi16_mask(A, B); }
    static V Select(M Mask, V IfSet, V Else) { return _mm512_mask_blend_epi16(Mask, Else, IfSet); }
    static std::uint32_t GreaterEqualBits(V A, V B) { return _cvtmask32_u32(_mm512_cmpge_epi16_mask(A, B)); }
    static bool AnyGreater(V A, V B) { return _mm512_cmpgt_epi16_mask(A, B) != 0; }
    // Lanes From .. To (none when To < From).
    static M LaneRange(int From, int To)
    {
        if (To < From) return 0;
        return static_cast<M>(((std::uint64_t{2} << To) - 1) & ~((std::uint64_t{1} << From) - 1));
    }
    static std::int16_t Bottom(V Vec)
    {
        return static_cast<std::int16_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(Vec)));
    }
    static std::int16_t Top(V Vec)
    {
        return static_cast<std::int16_t>(_mm_extract_epi16(_mm512_extracti32x4_epi32(Vec, 3), 7));
    }
    static std::int16_t Lane(V Vec, int K)
    {
        std::int16_t Buffer[Lanes];
        _mm512_storeu_si512(Buffer, Vec);
        return Buffer[K];
    }
};

}  // namespace

bool FillStripAvx512Short(const iTStripJob& Job)
{
    return FillStripShort<iTAvx512>(Job);
}

const bool Avx512ShortBuilt = true;

#else

bool FillStripAvx512Short(const iTStripJob&)
{
    return false;
}

const bool Avx512ShortBuilt = false;

#endif
