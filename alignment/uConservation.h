#pragma once

// Sequence conservation per alignment column: Shannon entropy over the 20 amino acids and the
// Jensen-Shannon divergence of Capra & Singh (2007) with Henikoff weights, the BLOSUM62
// background, the gap penalty and their window smoothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TAlignment;
class TRowTexts;

// Where a row's letters stand, in lines: line j from At + j * Stride on.
struct TRowPlace {
    const unsigned char* At = nullptr;
    std::size_t Stride = 0;
};

// The rows of an alignment, handed over one at a time so that a large alignment never needs a
// second copy: Fill(row, letters) sets letters to the Width letters of the row, '-' or '.' at
// a gap; the case of a letter does not matter. Rows are read in order, two to three times.
// Where the rows are held as text already, View (when set) gives a row's letters without a
// copy, and Place (when set) where they stand, in lines of Line letters (the last may be
// shorter), for rows as wide as Width; both stay valid as long as the rows do, and may be
// called by several threads at once.
struct TRowLetters {
    std::int32_t Rows = 0;
    std::int32_t Width = 0;
    std::function<void(std::int32_t row, std::string& letters)> Fill;
    std::function<std::string_view(std::int32_t row)> View;
    std::size_t Line = 0;
    std::function<TRowPlace(std::int32_t row)> Place;
};

// The rows of a loaded alignment without its column ruler; the alignment must outlive the result.
TRowLetters RowLettersOf(const TAlignment& alignment);
// Rows of equal length; rows must outlive the result.
TRowLetters RowLettersOf(const std::vector<std::string>& rows);
TRowLetters RowLettersOf(const TRowTexts& rows);

struct TColumnConservation {
    std::optional<double> Entropy;  // bits; none when the column holds none of the 20 letters
    double GapFraction = 0.0;       // rows with a gap ('-' or '.') here, of all rows
    double Jsd = 0.0;               // gap-penalised divergence from the background
    std::optional<double> JsdW3;    // window 3, lambda 0.5; none where over 30% of rows have
                                    // a gap or a letter outside the 20 here
};

// One record per column; no rows gives no records. Costs two passes over the rows (and a third
// over the first rows, until each column has shown all its amino acids) and memory
// proportional to the width.
std::vector<TColumnConservation> ColumnConservation(const TRowLetters& rows);
