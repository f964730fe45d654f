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
    static constexpr bool TransposedScores = false;  // the masked loads are as fast here

    static V Set1(std::int16_t x) { return _mm256_set1_epi16(x); }
    static V Load(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    // Lane k of the result is lane k - 1 of vec; lane 0 is first.
    static V ShiftIn(V vec, std::int16_t first)
    {
        const V below = _mm256_permute2x128_si256(vec, _mm256_set1_epi16(first), 0x03);
        return _mm256_alignr_epi8(vec, below, 14);
    }
    // Lanes whose bit is set.
    static M MaskOf(std::uint32_t bits)
    {
        const V laneBit =
            _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, -32768);
        const V set = _mm256_set1_epi16(static_cast<std::int16_t>(bits));
        return _mm256_cmpeq_epi16(_mm256_and_si256(set, laneBit), laneBit);
    }
    // The lanes of mask from p, the others from src.
    static V LoadInto(V src, M mask, const std::int16_t* p) { return Select(mask, Load(p), src); }
    static V Adds(V a, V b) { return _mm256_adds_epi16(a, b); }
    static V Subs(V a, V b) { return _mm256_subs_epi16(a, b); }
    static V Max(V a, V b) { return _mm256_max_epi16(a, b); }
    static V Min(V a, V b) { return _mm256_min_epi16(a, b); }
    static M Equal(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V Select(M mask, V ifSet, V ifClear) { return _mm256_blendv_epi8(ifClear, ifSet, mask); }
    // Two bits per lane.
    static std::uint32_t GreaterEqualBits(V a, V b)
    {
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi16(b, a)));
    }
    static bool AnyGreater(V a, V b) { return _mm256_movemask_epi8(_mm256_cmpgt_epi16(a, b)) != 0; }
    // Lanes from .. To (none when to < from).
    static M LaneRange(int from, int to)
    {
        const V laneNo = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        return _mm256_and_si256(
            _mm256_cmpgt_epi16(laneNo, _mm256_set1_epi16(static_cast<std::int16_t>(from - 1))),
            _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<std::int16_t>(to + 1)), laneNo));
    }
    static std::int16_t Bottom(V vec)
    {
        return static_cast<std::int16_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(vec)));
    }
    static std::int16_t Top(V vec)
    {
        return static_cast<std::int16_t>(_mm_extract_epi16(_mm256_extracti128_si256(vec, 1), 7));
    }
    static std::int16_t Lane(V vec, int k)
    {
        std::int16_t buffer[Lanes];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(buffer), vec);
        return buffer[k];
    }
};

}  // namespace

bool FillStripAvx2Short(const iTStripJob& job)
{
    return FillStripShort<iTAvx2>(job);
}

const bool Avx2ShortBuilt = true;

#else

bool FillStripAvx2Short(const iTStripJob&)
{
    return false;
}

const bool Avx2ShortBuilt = false;

#endif
