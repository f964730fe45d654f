/*
 * Finds the rotation and translation that lay one set of points over another with the least
 * squared distance. SuperposeParts pairs the Ca points of two parts by column through
 * SharedColumnPairs and passes them to FitPointsPruned, which refits while it drops the worst
 * pairs. FitPoints makes a single fit over all pairs. Both rest on Fit, which works on a list of
 * indexes, so pruning shortens that list and leaves the point arrays alone.
 */
#include "alignment/uSuperposition.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

using TMatrix4 = std::array<std::array<double, 4>, 4>;

// Eigenvector of the largest eigenvalue of a symmetric 4x4 matrix, by cyclic Jacobi rotations.
std::array<double, 4> LargestEigenvector(TMatrix4 a)
{
    // Starts as the identity and collects every rotation applied to a, so column i of v stays the
    // vector that belongs to a[i][i].
    TMatrix4 v{};
    for (int i = 0; i < 4; ++i) v[i][i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) off += a[p][q] * a[p][q];
        // The sum of squares above the diagonal shrinks towards 0 as a becomes diagonal; the sweep
        // limit bounds the loop if it never gets this small.
        if (off < 1e-300) break;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                // An entry that is already 0 needs no rotation and would divide by zero in theta.
                if (a[p][q] == 0.0) continue;
                // The angle is chosen to make a[p][q] zero. With both diagonal entries 2 and
                // a[p][q] = 1, theta is 0, t is 1 and c = s = 0.7071, which turns the diagonal
                // into 1 and 3.
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // This is the smaller root for the tangent, so t stays within -1 to 1 and the
                // rotation within 45 degrees.
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Columns first, then rows: both halves are needed to keep a symmetric and its
                // eigenvalues unchanged. v takes the column half only.
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    // The diagonal now holds the eigenvalues. Ties keep the lowest index, so an all-zero matrix
    // (all points of one set coincide) yields 1, 0, 0, 0, which Fit turns into the identity
    // rotation.
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (a[i][i] > a[best][best]) best = i;
    return {v[0][best], v[1][best], v[2][best], v[3][best]};
}

// Mean of the points named by use, which must not be empty because its size is the divisor; Fit
// checks for that first.
TPoint3 Centre(const std::vector<TPoint3>& points, const std::vector<std::int32_t>& use)
{
    TPoint3 c;
    for (const std::int32_t i : use) {
        c.X += points[i].X;
        c.Y += points[i].Y;
        c.Z += points[i].Z;
    }
    const double n = static_cast<double>(use.size());
    return {c.X / n, c.Y / n, c.Z / n};
}

// Horn's closed form: the optimal rotation is the unit quaternion of the largest eigenvalue of a
// matrix of the cross-covariance, always a proper rotation (no reflection to mend as with an SVD).
TSuperposition Fit(const std::vector<TPoint3>& moving, const std::vector<TPoint3>& fixed,
                   const std::vector<std::int32_t>& use)
{
    TSuperposition fit;
    fit.Pairs = static_cast<std::int32_t>(use.size());
    // Three pairs are the minimum; with fewer the result goes back before Fitted is set, and only
    // Pairs is filled in.
    if (use.size() < 3) return fit;
    const TPoint3 cm = Centre(moving, use), cf = Centre(fixed, use);
    // Rows of s belong to the moving set and columns to the fixed set. Swapping them would give
    // the inverse rotation.
    double s[3][3] = {};
    for (const std::int32_t i : use) {
        const double m[3] = {moving[i].X - cm.X, moving[i].Y - cm.Y, moving[i].Z - cm.Z};
        const double f[3] = {fixed[i].X - cf.X, fixed[i].Y - cf.Y, fixed[i].Z - cf.Z};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s[r][c] += m[r] * f[c];
    }
    const double sxx = s[0][0], sxy = s[0][1], sxz = s[0][2], syx = s[1][0], syy = s[1][1], syz = s[1][2],
                 szx = s[2][0], szy = s[2][1], szz = s[2][2];
    const TMatrix4 n = {{{sxx + syy + szz, syz - szy, szx - sxz, sxy - syx},
                         {syz - szy, sxx - syy - szz, sxy + syx, szx + sxz},
                         {szx - sxz, sxy + syx, -sxx + syy - szz, syz + szy},
                         {sxy - syx, szx + sxz, syz + szy, -sxx - syy + szz}}};
    std::array<double, 4> q = LargestEigenvector(n);
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // The matrix below is a pure rotation only for a unit quaternion, so rounding drift from the
    // sweeps is scaled away.
    for (double& x : q) x /= norm;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    // For example w = z = 0.7071 and x = y = 0 give a quarter turn about Z, which takes (1, 0, 0)
    // to (0, 1, 0).
    fit.Rotation = {{{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
                     {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
                     {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}}};
    const auto& r = fit.Rotation;
    // Chosen so that the rotated centre of the moving points lands on the centre of the fixed
    // ones.
    fit.Translation = {cf.X - (r[0][0] * cm.X + r[0][1] * cm.Y + r[0][2] * cm.Z),
                       cf.Y - (r[1][0] * cm.X + r[1][1] * cm.Y + r[1][2] * cm.Z),
                       cf.Z - (r[2][0] * cm.X + r[2][1] * cm.Y + r[2][2] * cm.Z)};
    // Measured over the pairs in use only, so after pruning Rmsd says nothing about the dropped
    // pairs.
    double sum = 0.0;
    for (const std::int32_t i : use) {
        const TPoint3 p = fit.Apply(moving[i]);
        const double dx = p.X - fixed[i].X, dy = p.Y - fixed[i].Y, dz = p.Z - fixed[i].Z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    fit.Rmsd = std::sqrt(sum / static_cast<double>(use.size()));
    fit.Fitted = true;
    return fit;
}

}  // namespace

TPoint3 TSuperposition::Apply(const TPoint3& p) const
{
    const auto& r = Rotation;
    return {r[0][0] * p.X + r[0][1] * p.Y + r[0][2] * p.Z + Translation[0],
            r[1][0] * p.X + r[1][1] * p.Y + r[1][2] * p.Z + Translation[1],
            r[2][0] * p.X + r[2][1] * p.Y + r[2][2] * p.Z + Translation[2]};
}

TSuperposition FitPoints(const std::vector<TPoint3>& moving, const std::vector<TPoint3>& fixed)
{
    // Points pair up by index; the surplus of a longer list is ignored.
    std::vector<std::int32_t> all(std::min(moving.size(), fixed.size()));
    std::iota(all.begin(), all.end(), 0);
    TSuperposition fit = Fit(moving, fixed, all);
    fit.AllPairs = fit.Pairs;
    return fit;
}

TSuperposition FitPointsPruned(const std::vector<TPoint3>& moving, const std::vector<TPoint3>& fixed,
                               double cutoff)
{
    // Indexes of the pairs still in the fit. The list only shrinks: a dropped pair is not tested
    // again, even if a later fit would bring it within the cutoff.
    std::vector<std::int32_t> use(std::min(moving.size(), fixed.size()));
    std::iota(use.begin(), use.end(), 0);
    const auto allPairs = static_cast<std::int32_t>(use.size());
    const double cutoff2 = cutoff * cutoff;
    TSuperposition fit = Fit(moving, fixed, use);
    std::vector<std::pair<double, std::int32_t>> distances;
    while (fit.Fitted) {
        distances.clear();
        std::size_t within = 0;
        for (const std::int32_t i : use) {
            const TPoint3 p = fit.Apply(moving[i]);
            const double dx = p.X - fixed[i].X, dy = p.Y - fixed[i].Y, dz = p.Z - fixed[i].Z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            distances.emplace_back(d2, i);
            within += d2 <= cutoff2;
        }
        if (within == use.size()) break;
        // Drops about a tenth of the pairs or half of those beyond the cutoff, whichever is fewer.
        // Of 20 pairs with 10 within, 18 stay (18 against 15); with 18 within, 19 stay (18 against
        // 19). As within is below the size here, keep is too, so each round loses a pair and the
        // loop ends.
        const std::size_t keep = std::max(use.size() * 9 / 10, (within + use.size()) / 2);
        if (keep < 3) {
            // Too few pairs survive: keep the last fit that had enough.
            break;
        }
        // Pairs at equal distance keep their index order, so the choice of what to drop is
        // repeatable.
        std::stable_sort(distances.begin(), distances.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        use.clear();
        for (std::size_t k = 0; k < keep; ++k) use.push_back(distances[k].second);
        // Back to index order, which the tie rule of the next round relies on.
        std::sort(use.begin(), use.end());
        fit = Fit(moving, fixed, use);
    }
    // Set last because each Fit returns a fresh result; Pairs then counts the survivors and
    // AllPairs the pairs at the start.
    fit.AllPairs = allPairs;
    return fit;
}

// Fills two lists of equal length in ascending column order, entry k of both coming from the same
// column. Moving columns 5, 3, 9 against fixed 3, 5, 7 give pairs for 3 and 5. Residues without a
// Ca are passed over.
void SharedColumnPairs(const TScoredPart& moving, const TScoredPart& fixed,
                       std::vector<TPoint3>& movingPoints, std::vector<TPoint3>& fixedPoints)
{
    movingPoints.clear();
    fixedPoints.clear();
    // emplace keeps the first fixed residue of a column and ignores later ones.
    std::map<std::int32_t, TPoint3> fixedByColumn;
    for (const TScoredResidue& r : fixed.Residues)
        if (r.Ca) fixedByColumn.emplace(r.Column, *r.Ca);
    std::vector<std::pair<std::int32_t, TPoint3>> movingByColumn;
    for (const TScoredResidue& r : moving.Residues)
        if (r.Ca) movingByColumn.emplace_back(r.Column, *r.Ca);
    std::sort(movingByColumn.begin(), movingByColumn.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [column, point] : movingByColumn) {
        const auto at = fixedByColumn.find(column);
        if (at == fixedByColumn.end()) continue;
        movingPoints.push_back(point);
        fixedPoints.push_back(at->second);
    }
}

// The result carries moving onto fixed. With fewer than three shared columns nothing is fitted, so
// callers must check Fitted before using the transform.
TSuperposition SuperposeParts(const TScoredPart& moving, const TScoredPart& fixed, double cutoff)
{
    std::vector<TPoint3> m, f;
    SharedColumnPairs(moving, fixed, m, f);
    return FitPointsPruned(m, f, cutoff);
}
