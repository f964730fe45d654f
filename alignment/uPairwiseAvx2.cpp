// The 16-bit strip kernel on AVX2: 16 rows a strip. This file alone is compiled for AVX2
// (alignment/CMakeLists.txt); it is only called where the processor has it.

#include "alignment/uPairwiseKernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "alignment/uPairwiseShort.h"

namespace {

struct iTAvx2 {
    typedef __m256i V;
    typedef __m256i M;  // all ones in the lanes that are set
    static constexpr int Lanes = 16;

    static V Set1(std::int16_t X) { return _mm256_set1_epi16(X); }
    static V Load(const std::int16_t* P) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P)); }
    // Lane k of the result is lane k - 1 of Vec; lane 0 is First.
    static V ShiftIn(V Vec, std::int16_t First)
    {
        const V Below = _mm256_permute2x128_si256(Vec, _mm256_set1_epi16(First), 0x03);
        return _mm256_alignr_epi8(Vec, Below, 14);
    }
    static V Adds(V A, V B) { return _mm256_adds_epi16(A, B); }
    static V Subs(V A, V B) { return _mm256_subs_epi16(A, B); }
    static V Max(V A, V B) { return _mm256_max_epi16(A, B); }
    static V Min(V A, V B) { return _mm256_min_epi16(A, B); }
    static M Equal(V A, V B) { return _mm256_cmpeq_epi16(A, B); }
    static V Select(M Mask, V IfSet, V Else) { return _mm256_blendv_epi8(Else, IfSet, Mask); }
    // Two bits per lane.
    static std::uint32_t GreaterEqualBits(V A, V B)
    {
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi16(B, A)));
    }
    static bool AnyGreater(V A, V B) { return _mm256_movemask_epi8(_mm256_cmpgt_epi16(A, B)) != 0; }
    // Lanes From .. To (none when To < From).
    static M LaneRange(int From, int To)
    {
        const V LaneNo = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        return _mm256_and_si256(
            _mm256_cmpgt_epi16(LaneNo, _mm256_set1_epi16(static_cast<std::int16_t>(From - 1))),
            _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<std::int16_t>(To + 1)), LaneNo));
    }
    static std::int16_t Bottom(V Vec)
    {
        return static_cast<std::int16_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(Vec)));
    }
    static std::int16_t Top(V Vec)
    {
        return static_cast<std::int16_t>(_mm_extract_epi16(_mm256_extracti128_si256(Vec, 1), 7));
    }
    static std::int16_t Lane(V Vec, int K)
    {
        std::int16_t Buffer[Lanes];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Buffer), Vec);
        return Buffer[K];
    }
};

}  // namespace

bool FillStripAvx2Short(const iTStripJob& Job)
{
    return FillStripShort<iTAvx2>(Job);
}

const bool Avx2ShortBuilt = true;

#else

bool FillStripAvx2Short(const iTStripJob&)
{
    return false;
}

const bool Avx2ShortBuilt = false;

#endif
