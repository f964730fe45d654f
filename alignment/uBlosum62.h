#pragma once

// BLOSUM62 letter scores for the pairwise aligner, and the scoring that goes with them.

#include <cstdint>
#include <string>

#include "alignment/uScoringSystem.h"

// Letters are coded before the matrix is looked up: 0 for the aligner's end marker '\0',
// 1 .. 24 for A R N D C Q E G H I L K M F P S T W Y V B Z X * (lower case as upper case, any
// other letter as X). Codes up to 31 index the table; the marker's row and column are 0, so a
// residue facing the end of the other text scores nothing (end gaps are free).
constexpr std::int32_t Blosum62Side = 32;
constexpr std::int32_t Blosum62Codes = 25;  // the codes a text can have
std::uint8_t Blosum62Code(char letter);
// The table, Blosum62Side x Blosum62Side, at code (a) * Blosum62Side + code (b); rows and
// columns 25 .. 31 are 0.
const std::int32_t* Blosum62Table();
// The largest score of the table in absolute terms.
constexpr std::int32_t Blosum62Largest = 11;

// BLOSUM62 with BLAST's default gap costs: a gap of length L inside the sequences costs
// 11 + L, end gaps (leading and trailing, in either sequence) cost nothing.
TScoringSystem Blosum62Scoring();

// The letter scoring a run asks for: "identity" gives the one loaded from matrix.ini,
// "blosum62" Blosum62Scoring(). Raises Exception naming the value and the choices otherwise.
TScoringSystem ScoringNamed(const std::string& name, const TScoringSystem& identity);
// Whether ScoringNamed takes name.
bool IsScoringName(const std::string& name);
