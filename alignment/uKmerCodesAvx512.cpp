// A record's letters as k-mer codes without the gaps on AVX-512 VBMI2: one table look-up and
// one compress for 64 columns. This file alone is compiled for it (alignment/CMakeLists.txt).

#include "alignment/uKmerCodes.h"

#if defined(__AVX512VBMI2__) && defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>

const bool KmerCodesAvx512Built = true;

std::size_t GaplessCodesAvx512(const unsigned char* text, std::size_t length, const std::uint8_t* code,
                               std::uint8_t* out)
{
    const __m512i low = _mm512_loadu_si512(code);        // codes of 0 .. 63
    const __m512i high = _mm512_loadu_si512(code + 64);  // of 64 .. 127
    const __m512i beyond = _mm512_set1_epi8(static_cast<char>(code[128]));
    const __m512i gap = _mm512_set1_epi8('-');
    std::size_t n = 0, i = 0;
    for (; i + 64 <= length; i += 64) {
        const __m512i v = _mm512_loadu_si512(text + i);
        const __mmask64 letters = _mm512_cmpneq_epi8_mask(v, gap);
        // The low 7 bits pick the code; characters from 128 up take theirs.
        const __m512i codes =
            _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), _mm512_permutex2var_epi8(low, v, high), beyond);
        _mm512_storeu_si512(out + n, _mm512_maskz_compress_epi8(letters, codes));
        n += static_cast<std::size_t>(__builtin_popcountll(letters));
    }
    for (; i < length; ++i) {
        out[n] = code[text[i]];
        n += static_cast<std::size_t>(text[i] != '-');
    }
    return n;
}

#else

const bool KmerCodesAvx512Built = false;

std::size_t GaplessCodesAvx512(const unsigned char*, std::size_t, const std::uint8_t*, std::uint8_t*)
{
    return 0;
}

#endif
