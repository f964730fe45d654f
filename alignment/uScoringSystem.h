#pragma once

#include <cstdint>
#include <string>

// How the pairwise aligner scores two letters facing each other: Equal and NotEqual, or the
// BLOSUM62 matrix (uBlosum62.h).
enum class TScoringMatrix { Identity, Blosum62 };

// The six numbers with which the pairwise aligner scores letters and gaps, and the letter
// scores they go with. A gap of length L inside the sequences costs GapExists + L GapExtend,
// an end gap FlangGapExists + L FlangGapExtend.
struct TScoringSystem {
    std::int32_t GapExists = 0;                        // opening a gap inside the sequences
    std::int32_t GapExtend = 0;                        // each position of an inner gap
    std::int32_t FlangGapExists = 0;                   // opening an end gap
    std::int32_t FlangGapExtend = 0;                   // each letter of an end gap
    std::int32_t Equal = 0;                            // two equal letters facing each other
    std::int32_t NotEqual = 0;                         // two different letters facing each other
    TScoringMatrix Matrix = TScoringMatrix::Identity;  // Blosum62: Equal and NotEqual unused
};

// Fills every field from section "id_matrix" of the ini file, or from its default when the
// key is missing, empty or not an integer. A file that is there but cannot be read (no
// permission, a directory, a read error) raises Exception naming it and the cause. Gives the
// warning for a file that left every field at its default (no such file, no id_matrix
// section), naming the file; "" when the section was read.
std::string LoadScoringSystem(TScoringSystem& scoring, const std::string& fileName);
