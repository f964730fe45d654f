#pragma once

// A record's letters as k-mer codes with the gaps taken out, 64 columns at a time where the
// processor has AVX-512 VBMI2 (uKmerCodesAvx512.cpp, compiled for it alone).

#include <cstddef>
#include <cstdint>

// Whether that file was built for AVX-512 VBMI2 (x86-64 with GCC or Clang); call
// GaplessCodesAvx512 only then and where __builtin_cpu_supports("avx512vbmi2") holds.
extern const bool KmerCodesAvx512Built;
// Writes code[c] of every character c of text other than '-' to out, in order, and returns how
// many; code[c] is the same for every c from 128 up. Out has room for length + 64 codes.
std::size_t GaplessCodesAvx512(const unsigned char* text, std::size_t length, const std::uint8_t* code,
                               std::uint8_t* out);
