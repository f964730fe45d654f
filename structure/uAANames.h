#pragma once

// Residue names and their one-letter codes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Three characters each, stored exactly (the nucleotide rows begin with blanks). Rows 30 to 35
// are the deoxynucleotides DA, DC, DG, DT, DI and DU.
extern const std::array<std::string_view, 36> ResidueNames;
// One letter per entry of ResidueNames: "ARDNCQEGHILKMFPSTWYVGCATUgcatuacgtiu".
extern const std::string_view ResidueLetters;
// Index of the first deoxynucleotide row.
extern const std::size_t FirstDeoxyNucleotide;

// Table index of a residue name (first 3 characters, upper-cased, no trimming); -1 when absent.
// A deoxynucleotide row also matches its name without the leading blank ("DA").
std::int8_t ResidueIndexOfName(std::string_view name);
// Table index of a one-letter code (a, c, g, t, u kept, other letters upper-cased); -1 when absent.
std::int8_t ResidueIndexOfLetter(char letter);
// The stored three-letter name of a one-letter code; "XXX" when absent.
std::string ThreeLetterName(char letter);
