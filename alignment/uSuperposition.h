#pragma once

// Least-squares superposition of one structure onto another through the alignment: the CA atoms
// of the columns both structures share are paired, fitted with a proper rotation, and pairs
// farther apart than the cutoff are pruned and the fit repeated until every kept pair lies within
// it (the iteration of ChimeraX's match: each round drops the farthest 10% of the pairs or half
// of those beyond the cutoff, whichever is fewer).

#include <array>
#include <cstdint>
#include <vector>

#include "alignment/uColumnScores.h"

struct TSuperposition {
    // Moving point x goes to Rotation * x + Translation (row-major rotation, determinant +1).
    std::array<std::array<double, 3>, 3> Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::array<double, 3> Translation{};
    double Rmsd = 0.0;          // over the kept pairs, after the fit
    std::int32_t Pairs = 0;     // kept pairs
    std::int32_t AllPairs = 0;  // pairs before pruning
    bool Fitted = false;        // false: fewer than 3 pairs to fit
    TPoint3 Apply(const TPoint3& point) const;
};

// The rotation and translation that bring moving[i] closest to fixed[i] (equal sizes), no pruning.
TSuperposition FitPoints(const std::vector<TPoint3>& moving, const std::vector<TPoint3>& fixed);
// The pruned iteration; cutoff in Angstrom.
TSuperposition FitPointsPruned(const std::vector<TPoint3>& moving, const std::vector<TPoint3>& fixed,
                               double cutoff = 2.0);
// The CA pairs of the columns where both parts have a scored residue, moving part first.
void SharedColumnPairs(const TScoredPart& moving, const TScoredPart& fixed,
                       std::vector<TPoint3>& movingPoints, std::vector<TPoint3>& fixedPoints);
// moving onto fixed through their shared columns.
TSuperposition SuperposeParts(const TScoredPart& moving, const TScoredPart& fixed, double cutoff = 2.0);
