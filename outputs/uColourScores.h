#pragma once

// The column score the viewer scripts colour the marked residues by (color_by): computed from
// the recorded run as the score file computes it, one value per column, with the scale both
// scripts use (blue good, white between, red bad).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outputs/uRecordedRun.h"

struct TColourScores {
    std::string Score;                         // apdb, irmsd or conservation; empty: no colouring
    std::vector<std::optional<double>> Value;  // per column (column k at k - 1); none: undefined
    double Low = 0.0;                          // the scale's ends
    double High = 1.0;
    bool HighIsGood = true;  // APDB and conservation; iRMSD is good when low
    bool Active() const { return !Score.empty(); }
    // The score of column k (from 1), if any.
    std::optional<double> Of(std::int32_t k) const;
    // Jmol's colour of a value, "[xRRGGBB]": blue for good, white midway, red for bad.
    std::string JmolColour(double value) const;
    // PyMOL's spectrum palette from Low to High.
    const char* PymolPalette() const { return HighIsGood ? "red_white_blue" : "blue_white_red"; }
};

// Empty (not Active) when the run asks for no colouring or kept only the parts' rows. Conservation
// is the Capra & Singh divergence (jsd); APDB the share of the column's pairs that are correct.
TColourScores ColourScoresOf(const TRunInfo& run, const std::vector<TRecordedPart>& parts);
