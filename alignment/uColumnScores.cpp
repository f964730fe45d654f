/*
 * Computes the structural consistency figures of an alignment and prints them as text. Score lays
 * each part out by alignment column, has ScorePair compare the parts two by two, and sums the
 * results into per-column, per-residue, per-pair and overall figures. The pairs may run on several
 * threads, while the summing stays on one so that rounding does not depend on the thread count.
 * The public scoring functions wrap Score and differ in where conservation comes from. The text
 * functions at the end take finished scores and leave undefined figures empty.
 */
#include "alignment/uColumnScores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "alignment/uInParallel.h"
#include "platform/Exception.h"

namespace {

// A part laid out by column.
struct TPartColumns {
    // The three vectors have one entry per alignment column. Ca is meaningful only where Has is
    // true; elsewhere it stays at the origin, so test Has first.
    std::vector<bool> Has;  // a scored CA stands in this column
    std::vector<TPoint3> Ca;
    // Stays 0 on a gap, which LayOut uses as its test for one. The row "A-CD" gives 1, 0, 2, 3.
    std::vector<std::int32_t> Position;  // 1-based letter position in the ungapped row
    std::int64_t RowLetters = 0;
};

// Builds the column layout in two passes: first the letter positions of the row, then the
// residues, which need those positions to tell a letter from a gap. Skipped residues are counted
// in summary; a column outside the row raises.
TPartColumns LayOut(const TScoredPart& part, const std::string& row, TPartScores& summary)
{
    const std::size_t width = row.size();
    TPartColumns columns;
    columns.Has.assign(width, false);
    columns.Ca.assign(width, TPoint3{});
    columns.Position.assign(width, 0);
    for (std::size_t c = 0; c < width; ++c)
        if (row[c] != '-' && row[c] != '.')
            columns.Position[c] = static_cast<std::int32_t>(++columns.RowLetters);
    for (const TScoredResidue& residue : part.Residues) {
        if (residue.Column < 0 || static_cast<std::size_t>(residue.Column) >= width)
            throw Exception("part " + part.Name + ": column " + std::to_string(residue.Column + 1) +
                            " outside the alignment's " + std::to_string(width));
        const auto c = static_cast<std::size_t>(residue.Column);
        // The gap test comes before the CA test, so a residue that fails both counts in OffRow
        // alone.
        if (columns.Position[c] == 0) {
            ++summary.OffRow;
            continue;
        }
        if (!residue.Ca) {
            ++summary.NoCa;
            continue;
        }
        // Reached only by residues with a CA on a letter, so skipped ones never count as
        // duplicates. Without this check the later residue would silently replace the earlier
        // one's coordinates.
        if (columns.Has[c])
            throw Exception("part " + part.Name + ": two residues in column " + std::to_string(c + 1));
        columns.Has[c] = true;
        columns.Ca[c] = *residue.Ca;
    }
    return columns;
}

// The distance as the definition computes it: (dx^2 + dy^2) + dz^2.
double SquaredDistance(const TPoint3& a, const TPoint3& b)
{
    const double dx = a.X - b.X;
    const double dy = a.Y - b.Y;
    const double dz = a.Z - b.Z;
    return dx * dx + dy * dy + dz * dz;
}

double Distance(const TPoint3& a, const TPoint3& b)
{
    return std::sqrt(SquaredDistance(a, b));
}

// Distance(a, b) < radius, the root taken only where the square does not decide: the root is
// correctly rounded and so never falls below radius where the square is radius^2 or more
// (above, the next double past the rounded square of radius).
class TWithin {
public:
    explicit TWithin(double radius)
        : FRadius(radius), FOutside(std::nextafter(radius * radius, std::numeric_limits<double>::infinity()))
    {
    }
    bool operator()(const TPoint3& a, const TPoint3& b) const
    {
        const double square = SquaredDistance(a, b);
        // With a radius of 10, FOutside is the next double above 100. A square of exactly 100
        // therefore still reaches the root, which gives 10 and fails the strict comparison.
        return square < FOutside && std::sqrt(square) < FRadius;
    }

private:
    double FRadius, FOutside;
};

// Pairwise summation in the blocks of 8 and halves of NumPy's sum, so the sums round as the
// definition's do.
double PairwiseSum(const double* a, std::size_t n)
{
    // Short runs are added left to right; an empty one gives 0.
    if (n < 8) {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += a[i];
        return sum;
    }
    if (n <= 128) {
        double r[8];
        std::copy(a, a + 8, r);
        std::size_t i = 8;
        // Eight running sums, each taking every eighth value. For n = 20 the first 8 values fill
        // r, the loop adds values 8 to 15, and the last 4 are added one by one after the eight are
        // combined.
        for (; i < n - n % 8; i += 8)
            for (std::size_t j = 0; j < 8; ++j) r[j] += a[i + j];
        // The bracketing fixes the order of the additions; regrouping them can change the last
        // bits of the result.
        double sum = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) sum += a[i];
        return sum;
    }
    // The left part is cut to a multiple of 8 so that its blocks stay whole: n = 300 splits into
    // 144 and 156, not 150 and 150.
    std::size_t half = n / 2;
    half -= half % 8;
    return PairwiseSum(a, half) + PairwiseSum(a + half, n - half);
}

// One pair-column: neighbours, conserved neighbours and iRMSD (none without neighbours).
struct TPairColumn {
    std::int32_t Column = 0;
    std::int32_t Neighbours = 0;
    std::int32_t Conserved = 0;
    double Irmsd = 0.0;
};

// The CA atoms of the shared columns filed in cubic cells of the radius: every neighbour of a
// point lies in its own cell or one of the 26 around it.
class TCellGrid {
public:
    // Sorts the point indices by cell key, so that the points of a cell lie next to each other and
    // can be found by binary search. The cell size must be no smaller than the search radius, or
    // neighbours could lie beyond the adjacent cells.
    TCellGrid(const std::vector<TPoint3>& points, double cell) : FCell(cell)
    {
        FOrder.resize(points.size());
        FKeys.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            FOrder[i] = static_cast<std::int32_t>(i);
            FKeys[i] = Key(Cell(points[i].X), Cell(points[i].Y), Cell(points[i].Z));
        }
        std::sort(FOrder.begin(), FOrder.end(), [&](std::int32_t a, std::int32_t b) {
            return FKeys[a] != FKeys[b] ? FKeys[a] < FKeys[b] : a < b;
        });
        FSortedKeys.resize(points.size());
        for (std::size_t i = 0; i < FOrder.size(); ++i) FSortedKeys[i] = FKeys[FOrder[i]];
    }

    // Calls visit(j) for every point in the cells around point, in no particular order.
    template <class TVisit>
    void Around(const TPoint3& point, TVisit&& visit) const
    {
        const std::int64_t x = Cell(point.X), y = Cell(point.Y), z = Cell(point.Z);
        // The three cells along z around a cell have consecutive keys: one range each.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const std::int64_t key = Key(x + dx, y + dy, z - 1);
                const auto first = std::lower_bound(FSortedKeys.begin(), FSortedKeys.end(), key);
                // Adding 2 to the key of z - 1 reaches z + 1, because z fills the lowest bits.
                // FSortedKeys and FOrder run in parallel, so a position in one is valid in the
                // other.
                const auto last = std::upper_bound(first, FSortedKeys.end(), key + 2);
                for (auto at = first; at != last; ++at) visit(FOrder[at - FSortedKeys.begin()]);
            }
    }

private:
    // Rounds down rather than towards zero: with cells of 10, -0.5 falls in cell -1 and 25 in cell
    // 2. Truncation would make cell 0 twice as wide as the others.
    std::int64_t Cell(double v) const { return static_cast<std::int64_t>(std::floor(v / FCell)); }
    static std::int64_t Key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        // 21 bits a coordinate: cells of 10 A cover +-10^7 A, far beyond any file's coordinates.
        constexpr std::int64_t bias = 1 << 20;
        // The bias makes each cell number non-negative before packing, so that neighbouring fields
        // do not disturb each other and keys sort by x, then y, then z.
        return ((x + bias) << 42) | ((y + bias) << 21) | (z + bias);
    }
    double FCell;
    // FOrder holds point indices in key order, FKeys the keys in the points' original order, and
    // FSortedKeys the keys rearranged to match FOrder.
    std::vector<std::int32_t> FOrder;
    std::vector<std::int64_t> FKeys;
    std::vector<std::int64_t> FSortedKeys;
};

// Compares two laid-out parts and returns one entry per column where both have a CA, in column
// order, including columns without neighbours. It only reads its arguments, so several pairs can
// be scored at the same time.
std::vector<TPairColumn> ScorePair(const TPartColumns& p, const TPartColumns& q, double radius,
                                   double threshold, std::int32_t exclude)
{
    std::vector<std::int32_t> shared;
    for (std::size_t c = 0; c < p.Has.size(); ++c)
        if (p.Has[c] && q.Has[c]) shared.push_back(static_cast<std::int32_t>(c));
    std::vector<TPoint3> pPoints(shared.size()), qPoints(shared.size());
    for (std::size_t i = 0; i < shared.size(); ++i) {
        pPoints[i] = p.Ca[shared[i]];
        qPoints[i] = q.Ca[shared[i]];
    }
    // The grid is built from the first structure alone. A neighbour must be close in both
    // structures, so the candidates found here include all of them, and the second structure only
    // has to filter.
    const TCellGrid grid(pPoints, radius);
    const TWithin within(radius);
    std::vector<TPairColumn> result(shared.size());
    std::vector<std::int32_t> near;
    std::vector<double> squares;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const std::int32_t ci = shared[i];
        near.clear();
        grid.Around(pPoints[i], [&](std::int32_t j) {
            // The grid hands out indices into shared, not column numbers, so they are translated
            // before the positions are looked up.
            const std::int32_t cj = shared[j];
            // Being close in either row is enough to exclude a column. With exclude at 0 or more
            // this also drops the column itself, whose difference is 0. For exclude = 6, letters
            // 10 and 16 are skipped while 10 and 17 are compared.
            if (std::abs(p.Position[ci] - p.Position[cj]) <= exclude ||
                std::abs(q.Position[ci] - q.Position[cj]) <= exclude)
                return;
            if (within(pPoints[i], pPoints[j]) && within(qPoints[i], qPoints[j])) near.push_back(j);
        });
        // Column order, as the sums of the definition run.
        std::sort(near.begin(), near.end());
        squares.clear();
        TPairColumn& column = result[i];
        column.Column = ci;
        for (const std::int32_t j : near) {
            const double delta =
                std::abs(Distance(pPoints[i], pPoints[j]) - Distance(qPoints[i], qPoints[j]));
            // For distances of 6.0 and 6.75 the difference is 0.75, which counts as conserved
            // under a threshold of 1; a difference of exactly 1 does not.
            column.Conserved += delta < threshold;
            squares.push_back(delta * delta);
        }
        column.Neighbours = static_cast<std::int32_t>(near.size());
        // Skips the division by zero for a column without neighbours; its Irmsd stays 0, and Score
        // leaves such columns out of the means.
        if (!near.empty())
            column.Irmsd = std::sqrt(PairwiseSum(squares.data(), squares.size()) / near.size());
    }
    return result;
}

std::string Plural(std::int64_t n, std::string_view word)
{
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// Copies conservation by column index and stops at the shorter of the two lists, so surplus
// entries are ignored and columns without one keep empty fields.
void AddConservation(TColumnScores& scores, const std::vector<TColumnConservation>& conserved)
{
    for (std::size_t c = 0; c < conserved.size() && c < scores.Columns.size(); ++c) {
        scores.Columns[c].Entropy = conserved[c].Entropy;
        scores.Columns[c].GapFraction = conserved[c].GapFraction;
        scores.Columns[c].Jsd = conserved[c].Jsd;
        scores.Columns[c].JsdW3 = conserved[c].JsdW3;
    }
}

// Does the structural scoring behind all the public functions and leaves the conservation fields
// empty. Parts are validated and laid out before any pair is scored, so a bad row or column raises
// first.
TColumnScores Score(const TRowLetters& rows, const std::vector<TScoredPart>& parts,
                    const TScoreParameters& parameters)
{
    TColumnScores scores;
    scores.Structures = static_cast<std::int32_t>(parts.size());
    scores.Columns.assign(static_cast<std::size_t>(std::max(rows.Width, 0)), TColumnScore{});
    scores.Parts.assign(parts.size(), TPartScores{});
    const double radius = parameters.Radius;
    // A negative Exclude selects the derived value: 10 / 1.57 is about 6.37, cut to 6.
    const std::int32_t exclude =
        parameters.Exclude >= 0
            ? parameters.Exclude
            : static_cast<std::int32_t>(static_cast<float>(radius) / 1.57f);  // T-Coffee's single precision

    std::vector<TPartColumns> laid;
    laid.reserve(parts.size());
    std::string letters;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].Row < 0 || parts[k].Row >= rows.Rows)
            throw Exception("part " + parts[k].Name + ": no alignment row " +
                            std::to_string(parts[k].Row + 1));
        rows.Fill(parts[k].Row, letters);
        if (letters.size() != static_cast<std::size_t>(rows.Width))
            throw Exception("part " + parts[k].Name + ": its row has " + std::to_string(letters.size()) +
                            " columns, not " + std::to_string(rows.Width));
        laid.push_back(LayOut(parts[k], letters, scores.Parts[k]));
    }

    // Per part and column, the partners' sums for the residue figures, in pair order.
    struct TResidueSums {
        std::int32_t Partners = 0;
        double Fraction = 0.0;
        double Irmsd = 0.0;
    };
    std::vector<std::vector<TResidueSums>> residueSums(parts.size(),
                                                       std::vector<TResidueSums>(scores.Columns.size()));
    std::vector<double> fractionSums(scores.Columns.size(), 0.0), irmsdSums(scores.Columns.size(), 0.0);
    std::vector<std::int32_t> correct(scores.Columns.size(), 0);
    // Callers must rule out zero neighbours first, as this divides by them. At a similarity of 70,
    // 7 conserved of 10 is not correct, while 8 of 10 is.
    const auto isCorrect = [&](const TPairColumn& c) {
        return (c.Conserved * 100.0) / c.Neighbours > parameters.Similarity;
    };
    // The pairs are scored side by side, then summed one after the other in pair order.
    std::vector<std::pair<std::size_t, std::size_t>> pairParts;
    // Pairs are listed with a < b, and two parts in the same row are never compared.
    for (std::size_t a = 0; a < parts.size(); ++a)
        for (std::size_t b = a + 1; b < parts.size(); ++b)
            if (parts[a].Row != parts[b].Row) pairParts.emplace_back(a, b);
    std::vector<std::vector<TPairColumn>> pairColumns(pairParts.size());
    const int threads = ThreadsForPieces(pairParts.size());
    // Each piece writes only its own range of pairColumns, which already has its full size, so the
    // threads need no lock.
    InParallel(threads, [&](int part) {
        for (std::size_t i = PartStart(pairParts.size(), threads, part);
             i < PartStart(pairParts.size(), threads, part + 1); ++i)
            pairColumns[i] = ScorePair(laid[pairParts[i].first], laid[pairParts[i].second], radius,
                                       parameters.Threshold, exclude);
    });
    for (std::size_t i = 0; i < pairParts.size(); ++i) {
        const auto [a, b] = pairParts[i];
        TPairScores pair;
        pair.First = static_cast<std::int32_t>(a);
        pair.Second = static_cast<std::int32_t>(b);
        // The shorter row's letter count, whether or not those letters have a CA. It enters the
        // totals even if no column of the pair could be evaluated, which lowers the evaluated
        // percentage.
        pair.Totals.Length = std::min(laid[a].RowLetters, laid[b].RowLetters);
        for (const TPairColumn& c : pairColumns[i]) {
            TColumnScore& column = scores.Columns[c.Column];
            ++column.Pairs;
            // The pair has been counted in Pairs by now; without neighbours it adds nothing to the
            // means.
            if (c.Neighbours == 0) continue;
            const double fraction = 100.0 * c.Conserved / c.Neighbours;
            ++column.PairsEvaluated;
            column.Neighbours += c.Neighbours;
            correct[c.Column] += isCorrect(c);
            fractionSums[c.Column] += fraction;
            irmsdSums[c.Column] += c.Irmsd;
            // The comparison is symmetric, so both parts receive the same figures for their
            // residue in this column.
            for (const std::size_t k : {a, b}) {
                TResidueSums& sums = residueSums[k][c.Column];
                ++sums.Partners;
                sums.Fraction += fraction;
                sums.Irmsd += c.Irmsd;
            }
            ++pair.Totals.Evaluated;
            pair.Totals.Correct += isCorrect(c);
            pair.Totals.IrmsdSum += c.Irmsd;
        }
        scores.Totals.Evaluated += pair.Totals.Evaluated;
        scores.Totals.Correct += pair.Totals.Correct;
        scores.Totals.IrmsdSum += pair.Totals.IrmsdSum;
        scores.Totals.Length += pair.Totals.Length;
        scores.Pairs.push_back(pair);
    }

    for (std::size_t c = 0; c < scores.Columns.size(); ++c) {
        TColumnScore& column = scores.Columns[c];
        for (const TPartColumns& part : laid) column.Structures += part.Has[c];
        // Without an evaluated pair the three figures stay empty rather than 0, which would read
        // as a real score.
        if (column.PairsEvaluated > 0) {
            column.Apdb = 100.0 * correct[c] / column.PairsEvaluated;
            column.ApdbFraction = fractionSums[c] / column.PairsEvaluated;
            column.Irmsd = irmsdSums[c] / column.PairsEvaluated;
        }
    }
    for (std::size_t k = 0; k < parts.size(); ++k)
        for (std::size_t c = 0; c < scores.Columns.size(); ++c) {
            if (!laid[k].Has[c]) continue;
            const TResidueSums& sums = residueSums[k][c];
            TResidueScore residue;
            residue.Column = static_cast<std::int32_t>(c);
            // Counts only partners with neighbours in this column, so a residue can be listed with
            // 0 partners and no figures.
            residue.Partners = sums.Partners;
            if (sums.Partners > 0) {
                residue.ApdbFraction = sums.Fraction / sums.Partners;
                residue.Irmsd = sums.Irmsd / sums.Partners;
            }
            scores.Parts[k].Residues.push_back(residue);
        }

    return scores;
}

}  // namespace

// Formats with a fixed number of decimals, so 73.718 with 2 digits becomes "73.72".
std::string ScoreText(const std::optional<double>& value, int digits)
{
    if (!value) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, *value);
    return text;
}

// Cannot pass 100 for totals built by Score, since an evaluated column needs a letter in both rows
// and Length takes the shorter row.
std::optional<double> TConsistencyTotals::EvaluatedPercent() const
{
    if (Length == 0) return std::nullopt;
    return 100.0 * static_cast<double>(Evaluated) / static_cast<double>(Length);
}

std::optional<double> TConsistencyTotals::ApdbPercent() const
{
    if (Evaluated == 0) return std::nullopt;
    return 100.0 * static_cast<double>(Correct) / static_cast<double>(Evaluated);
}

std::optional<double> TConsistencyTotals::Irmsd() const
{
    if (Evaluated == 0) return std::nullopt;
    return IrmsdSum / static_cast<double>(Evaluated);
}

// The mean iRMSD multiplied by Length / Evaluated, which penalises low coverage. A sum of 50 over
// 100 evaluated pair-columns at length 120 gives 0.5 x 1.2 = 0.6.
std::optional<double> TConsistencyTotals::Nirmsd() const
{
    if (Evaluated == 0) return std::nullopt;
    const auto evaluated = static_cast<double>(Evaluated);
    return IrmsdSum * static_cast<double>(Length) / (evaluated * evaluated);
}

// Cuts to whole tens, so 73.7 gives 7. Exactly 100 would give 10 and is held at 9.
std::int32_t TResidueScore::Digit() const
{
    if (!ApdbFraction) return -1;
    return std::min(static_cast<std::int32_t>(*ApdbFraction / 10), 9);
}

TColumnScores ScoreColumns(const TRowLetters& rows, const std::vector<TScoredPart>& parts,
                           const TScoreParameters& parameters)
{
    TColumnScores scores = Score(rows, parts, parameters);
    AddConservation(scores, ColumnConservation(rows));
    return scores;
}

TColumnScores ScoreStructures(const TRowLetters& rows, const std::vector<TScoredPart>& parts,
                              const TScoreParameters& parameters)
{
    return Score(rows, parts, parameters);
}

TColumnScores ScoreColumns(const TRowLetters& rows, const std::vector<TScoredPart>& parts,
                           const std::vector<TColumnConservation>& conservation,
                           const TScoreParameters& parameters)
{
    TColumnScores scores = Score(rows, parts, parameters);
    AddConservation(scores, conservation);
    return scores;
}

std::string ColumnScoresHeader()
{
    return "column\tn_structures\tn_pairs\tn_pairs_evaluated\tn_neighbours\tapdb\tapdb_fraction\tirmsd\t"
           "entropy\tgap_fraction\tjsd\tjsd_w3\n";
}

// Prints column as it is given, so the caller passes the number counted from 1. The order of the
// fields must match ColumnScoresHeader.
std::string ColumnScoreLine(std::int32_t column, const TColumnScore& score)
{
    std::string line = std::to_string(column) + '\t' + std::to_string(score.Structures) + '\t' +
                       std::to_string(score.Pairs) + '\t' + std::to_string(score.PairsEvaluated) + '\t' +
                       std::to_string(score.Neighbours);
    for (const auto& [value, digits] : {std::pair{score.Apdb, 2},
                                        {score.ApdbFraction, 2},
                                        {score.Irmsd, 4},
                                        {score.Entropy, 4},
                                        {score.GapFraction, 4},
                                        {score.Jsd, 5},
                                        {score.JsdW3, 5}})
        line += '\t' + ScoreText(value, digits);
    return line + '\n';
}

// Separates two reasons for having no score: no pair was compared at all, or pairs were compared
// but no column had neighbours. Past both checks Evaluated is above 0, so none of the printed
// figures is empty.
std::string ConsistencyLine(const TColumnScores& scores)
{
    const std::string prefix = "colmark: structural consistency: ";
    const std::string counts =
        " (" + Plural(scores.Structures, "structure") + ", " + Plural(std::ssize(scores.Pairs), "pair") + ")";
    if (scores.Pairs.empty())
        return prefix + "not scored: it takes two structures in different rows" + counts + '\n';
    const TConsistencyTotals& t = scores.Totals;
    if (t.Evaluated == 0)
        return prefix + "not scored: no column has residues with neighbours in two structures" + counts +
               '\n';
    return prefix + "evaluated " + ScoreText(t.EvaluatedPercent(), 2) + "%, APDB " +
           ScoreText(t.ApdbPercent(), 2) + "%, iRMSD " + ScoreText(t.Irmsd(), 2) + " A, NiRMSD " +
           ScoreText(t.Nirmsd(), 2) + " A" + counts + '\n';
}
