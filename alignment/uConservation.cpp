#include "alignment/uConservation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "alignment/uInParallel.h"
#include "alignment/uRowTexts.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

constexpr int AminoAcids = 20;
constexpr int Symbols = AminoAcids + 1;  // the 20 and the gap
constexpr int GapSymbol = AminoAcids;
constexpr char AminoAcidOrder[] = "ARNDCQEGHILKMFPSTWYV";
// The BLOSUM62 background frequencies Capra & Singh use, in AminoAcidOrder.
constexpr std::array<double, AminoAcids> Background = {0.078, 0.051, 0.041, 0.052, 0.024, 0.034, 0.059,
                                                       0.083, 0.025, 0.062, 0.092, 0.056, 0.024, 0.044,
                                                       0.043, 0.059, 0.055, 0.014, 0.034, 0.072};
constexpr double PseudoCount = 1e-7;
constexpr double GapCutoff = 0.3;
constexpr int Window = 3;
constexpr double Lambda = 0.5;

// The letter classes the first pass counts: the 20 (either case), B, Z, a gap ('-' or '.')
// and anything else. The entropy reads the 20; the divergence reads B as D, Z as Q and
// everything outside the 20 as a gap.
constexpr int ClassB = AminoAcids;
constexpr int ClassZ = AminoAcids + 1;
constexpr int GapClass = AminoAcids + 2;
constexpr int OtherClass = AminoAcids + 3;
constexpr int Classes = AminoAcids + 4;
constexpr int IndexD = 3;  // in AminoAcidOrder
constexpr int IndexQ = 5;
constexpr std::array<std::uint8_t, Classes> DivergenceSymbolOfClass = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,      9,      10,        11,
    12, 13, 14, 15, 16, 17, 18, 19, IndexD, IndexQ, GapSymbol, GapSymbol};
// Rows whose weights are summed side by side; the blocks of rows and tiles of columns in
// which the weighted sums are updated.
constexpr int WeightBlock = 4;
// Rows counted in bytes before the counts are added to the totals.
constexpr std::int32_t ByteBlockRows = 255;
constexpr std::int32_t RowTile = 32;
constexpr std::size_t ColumnTile = 128;
// From this many letters on, the work is shared among a few threads.
constexpr std::size_t ThreadedCells = std::size_t{1} << 22;

struct TLetterTables {
    std::array<std::uint8_t, 256> Class{};
    std::array<std::uint8_t, 256> DivergenceSymbol{};
    TLetterTables()
    {
        Class.fill(OtherClass);
        for (int k = 0; k < AminoAcids; ++k) {
            const auto upper = static_cast<unsigned char>(AminoAcidOrder[k]);
            Class[upper] = Class[upper + 'a' - 'A'] = static_cast<std::uint8_t>(k);
        }
        Class['B'] = Class['b'] = ClassB;
        Class['Z'] = Class['z'] = ClassZ;
        Class['-'] = Class['.'] = GapClass;
        for (int c = 0; c < 256; ++c) DivergenceSymbol[c] = DivergenceSymbolOfClass[Class[c]];
    }
};

const TLetterTables& Tables()
{
    static const TLetterTables tables;
    return tables;
}

// Python's math.log(x, 2), which the definition uses: a quotient of natural logarithms.
double LogBase2(double x)
{
    return std::log(x) / std::log(2.0);
}

// The divergence of a column from its weighted letter sums ([symbol]).
double Divergence(const double* weighted, double weightSum)
{
    std::array<double, Symbols> f{};
    const double total = weightSum + Symbols * PseudoCount;
    for (int s = 0; s < Symbols; ++s) f[s] = (PseudoCount + weighted[s]) / total;
    double sum = 0.0;
    for (int s = 0; s < AminoAcids; ++s) sum += f[s];
    double d = 0.0;
    for (int s = 0; s < AminoAcids; ++s) {
        const double p = f[s] / sum;
        const double b = Background[s];
        const double r = 0.5 * p + 0.5 * b;
        if (r == 0.0) continue;
        if (p == 0.0)
            d += b * LogBase2(b / r);
        else if (b == 0.0)
            d += p * LogBase2(p / r);
        else
            d += p * LogBase2(p / r) + b * LogBase2(b / r);
    }
    d /= 2.0;
    return d * (1.0 - weighted[GapSymbol] / weightSum);
}

// The rows of a TRowLetters as bytes, in lines of Line() letters: where it has their places,
// those; where it has a view of them, that view as one line; otherwise read into one of its
// buffers.
class TRowReader {
public:
    TRowReader(const TRowLetters& rows, int buffers)
        : FRows(rows), FBuffers(rows.Place || rows.View ? 0 : static_cast<std::size_t>(buffers))
    {
    }

    std::size_t Line() const { return FRows.Place ? FRows.Line : static_cast<std::size_t>(FRows.Width); }

    // Row row's letters; valid until the next call with the same buffer.
    TRowPlace Row(std::int32_t row, int buffer = 0)
    {
        if (FRows.Place) return FRows.Place(row);
        std::string_view letters;
        if (FRows.View) {
            letters = FRows.View(row);
        } else {
            std::string& into = FBuffers[static_cast<std::size_t>(buffer)];
            FRows.Fill(row, into);
            letters = into;
        }
        if (letters.size() != static_cast<std::size_t>(FRows.Width))
            throw Exception("alignment row " + std::to_string(row + 1) + " has " +
                            std::to_string(letters.size()) + " columns, not " + std::to_string(FRows.Width));
        return {reinterpret_cast<const unsigned char*>(letters.data()), letters.size()};
    }

private:
    const TRowLetters& FRows;
    std::vector<std::string> FBuffers;
};

// The letter in column of a row in lines of line letters.
unsigned char LetterAt(const TRowPlace& place, std::size_t line, std::size_t column)
{
    return place.At[column / line * place.Stride + column % line];
}

struct TClassCounts {
    std::vector<std::int32_t> Counts;    // [column * Classes + class]
    std::vector<std::int32_t> FirstRow;  // [column * AminoAcids + amino acid]; -1: not there
};

// The count of every letter class in every column of rows [first, last), and the row where
// each amino acid first appears there (the entropy sums in that order). A block of rows is
// counted in bytes, which keep the counts of the whole width in the first-level cache, and
// then added to the totals. Where an amino acid first appears in a block, that block's rows
// are read again in the columns concerned: that happens at most 20 times a column.
TClassCounts CountClasses(TRowReader& reader, std::int32_t first, std::int32_t last, std::size_t cells)
{
    const TLetterTables& tables = Tables();
    const std::size_t line = reader.Line();
    TClassCounts result;
    result.Counts.assign(cells * Classes, 0);
    result.FirstRow.assign(cells * AminoAcids, -1);
    std::vector<std::uint8_t> blockCounts(cells * Classes, 0);
    struct TFresh {
        std::int32_t Column;
        std::uint32_t Missing;  // bit k: amino acid k is new here and not yet found
    };
    std::vector<TFresh> fresh;
    for (std::int32_t from = first; from < last; from += ByteBlockRows) {
        const std::int32_t to = std::min(last, from + ByteBlockRows);
        for (std::int32_t r = from; r < to; ++r) {
            const TRowPlace place = reader.Row(r);
            std::uint8_t* count = blockCounts.data();
            const unsigned char* letters = place.At;
            for (std::size_t c = 0; c < cells; c += line, letters += place.Stride) {
                const std::size_t n = std::min(line, cells - c);
                for (std::size_t i = 0; i < n; ++i, count += Classes) ++count[tables.Class[letters[i]]];
            }
        }
        fresh.clear();
        for (std::size_t c = 0; c < cells; ++c) {
            std::int32_t* total = result.Counts.data() + c * Classes;
            const std::uint8_t* block = blockCounts.data() + c * Classes;
            std::uint32_t missing = 0;
            for (int k = 0; k < AminoAcids; ++k)
                missing |= static_cast<std::uint32_t>(total[k] == 0 && block[k] > 0) << k;
            for (int k = 0; k < Classes; ++k) total[k] += block[k];
            if (missing) fresh.push_back({static_cast<std::int32_t>(c), missing});
        }
        std::fill(blockCounts.begin(), blockCounts.end(), std::uint8_t{0});
        for (std::int32_t r = from; r < to && !fresh.empty(); ++r) {
            const TRowPlace place = reader.Row(r);
            std::size_t kept = 0;
            for (TFresh f : fresh) {
                const int k = tables.Class[LetterAt(place, line, static_cast<std::size_t>(f.Column))];
                const std::uint32_t bit = std::uint32_t{1} << k;
                if (f.Missing & bit) {
                    result.FirstRow[static_cast<std::size_t>(f.Column) * AminoAcids + k] = r;
                    f.Missing &= ~bit;
                }
                if (f.Missing) fresh[kept++] = f;
            }
            fresh.resize(kept);
        }
    }
    return result;
}

// The parts' counts together: counts add up, and an amino acid first appears in the first part
// that has it.
TClassCounts Merged(std::vector<TClassCounts>& parts)
{
    TClassCounts result = std::move(parts.front());
    for (std::size_t p = 1; p < parts.size(); ++p) {
        for (std::size_t i = 0; i < result.Counts.size(); ++i) result.Counts[i] += parts[p].Counts[i];
        for (std::size_t i = 0; i < result.FirstRow.size(); ++i)
            if (result.FirstRow[i] < 0) result.FirstRow[i] = parts[p].FirstRow[i];
    }
    return result;
}

// Henikoff's share of a letter in a column: 1/(its count there x the distinct letters there),
// a gap none ([column * Symbols + symbol]).
std::vector<double> Shares(const std::vector<std::int32_t>& counts, std::size_t cells)
{
    std::vector<double> share(cells * Symbols, 0.0);
    for (std::size_t c = 0; c < cells; ++c) {
        std::array<std::int32_t, Symbols> d{};
        for (int k = 0; k < Classes; ++k) d[DivergenceSymbolOfClass[k]] += counts[c * Classes + k];
        int distinct = 0;
        for (int s = 0; s < AminoAcids; ++s) distinct += d[s] > 0;
        for (int s = 0; s < AminoAcids; ++s) share[c * Symbols + s] = d[s] ? 1.0 / (d[s] * distinct) : 0.0;
    }
    return share;
}

// The Henikoff weights of rows [first, last) into weights: a row's shares summed over its
// columns in order (a gap adds a share of 0, which changes no sum), divided by the width. A
// few rows are summed side by side, each sum on its own.
void RowWeights(TRowReader& reader, std::int32_t first, std::int32_t last, const std::vector<double>& share,
                std::size_t cells, std::vector<double>& weights)
{
    const TLetterTables& tables = Tables();
    const std::size_t line = reader.Line();
    for (std::int32_t from = first; from < last; from += WeightBlock) {
        const int n = static_cast<int>(std::min<std::int32_t>(WeightBlock, last - from));
        TRowPlace places[WeightBlock];
        for (int k = 0; k < WeightBlock; ++k) places[k] = reader.Row(from + std::min(k, n - 1), k);
        double weight[WeightBlock] = {};
        const double* columnShare = share.data();
        for (std::size_t c = 0, j = 0; c < cells; c += line, ++j) {
            const unsigned char* letters[WeightBlock];
            for (int k = 0; k < WeightBlock; ++k) letters[k] = places[k].At + j * places[k].Stride;
            const std::size_t count = std::min(line, cells - c);
            for (std::size_t i = 0; i < count; ++i, columnShare += Symbols)
                for (int k = 0; k < WeightBlock; ++k)
                    weight[k] += columnShare[tables.DivergenceSymbol[letters[k][i]]];
        }
        for (int k = 0; k < n; ++k)
            weights[static_cast<std::size_t>(from + k)] = weight[k] / static_cast<double>(cells);
    }
}

// Adds every row's weight, in row order, to the sums of the symbols it has in columns
// [firstColumn, lastColumn) ([column * Symbols + symbol]). A block of rows at a time updates a
// tile of columns (within one line of the rows) row by row: the tile's sums stay in the
// first-level cache, and a sum is not met again before the next row, so the additions do not
// wait for each other. The next block's letters are fetched into the cache meanwhile.
void AddWeights(TRowReader& reader, const std::vector<double>& weights, std::size_t firstColumn,
                std::size_t lastColumn, std::vector<double>& sums)
{
    const TLetterTables& tables = Tables();
    const std::size_t line = reader.Line();
    const auto rowCount = static_cast<std::int32_t>(weights.size());
    std::array<std::array<TRowPlace, RowTile>, 2> blocks{};
    const auto fetch = [&](std::int32_t from, std::array<TRowPlace, RowTile>& places) {
        const int n = static_cast<int>(std::min<std::int32_t>(RowTile, rowCount - from));
        for (int k = 0; k < n; ++k) {
            const TRowPlace place = reader.Row(from + k, k + (from / RowTile % 2) * RowTile);
            places[static_cast<std::size_t>(k)] = place;
            for (std::size_t c = firstColumn; c < lastColumn;) {
                const std::size_t j = c / line;
                const std::size_t end = std::min(lastColumn, (j + 1) * line);
                for (std::size_t at = c; at < end; at += 64)
                    __builtin_prefetch(place.At + j * place.Stride + at - j * line);
                c = end;
            }
        }
    };
    if (rowCount > 0) fetch(0, blocks[0]);
    for (std::int32_t from = 0, b = 0; from < rowCount; from += RowTile, b ^= 1) {
        if (from + RowTile < rowCount) fetch(from + RowTile, blocks[b ^ 1]);
        const int n = static_cast<int>(std::min<std::int32_t>(RowTile, rowCount - from));
        for (std::size_t tile = firstColumn; tile < lastColumn;) {
            const std::size_t j = tile / line;
            const std::size_t end = std::min({lastColumn, tile + ColumnTile, (j + 1) * line});
            const std::size_t inLine = tile - j * line;
            for (int k = 0; k < n; ++k) {
                const double w = weights[static_cast<std::size_t>(from + k)];
                const TRowPlace& place = blocks[b][static_cast<std::size_t>(k)];
                const unsigned char* letters = place.At + j * place.Stride + inLine;
                double* columnSums = sums.data() + tile * Symbols;
                for (std::size_t i = 0; i < end - tile; ++i, columnSums += Symbols)
                    columnSums[tables.DivergenceSymbol[letters[i]]] += w;
            }
            tile = end;
        }
    }
}

// The threads for an alignment of cells letters: one for a small one, and for rows that are
// only read into buffers (their source need not allow several readers).
int ThreadsFor(const TRowLetters& rows)
{
    const std::size_t cells = static_cast<std::size_t>(rows.Rows) * static_cast<std::size_t>(rows.Width);
    if ((!rows.View && !rows.Place) || cells < ThreadedCells) return 1;
    return ThreadsForPieces(cells);
}

}  // namespace

TRowLetters RowLettersOf(const std::vector<std::string>& rows)
{
    TRowLetters result;
    result.Rows = static_cast<std::int32_t>(rows.size());
    result.Width = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
    result.Fill = [&rows](std::int32_t row, std::string& letters) { letters = rows[row]; };
    result.View = [&rows](std::int32_t row) { return std::string_view(rows[row]); };
    return result;
}

TRowLetters RowLettersOf(const TRowTexts& rows)
{
    TRowLetters result;
    result.Rows = static_cast<std::int32_t>(rows.size());
    result.Width = rows.empty() ? 0 : static_cast<std::int32_t>(rows.Length(0));
    result.Fill = [&rows](std::int32_t row, std::string& letters) {
        letters = rows.Text(static_cast<std::size_t>(row));
    };
    // The places only where every row is as wide as the first: else the reading finds the row
    // that is not.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows.Length(r) != static_cast<std::size_t>(result.Width)) return result;
    result.Line = rows.Line();
    result.Place = [&rows](std::int32_t row) {
        const auto r = static_cast<std::size_t>(row);
        return TRowPlace{reinterpret_cast<const unsigned char*>(rows.LineStart(r)), rows.LineStride(r)};
    };
    return result;
}

TRowLetters RowLettersOf(const TAlignment& alignment)
{
    auto indices = std::make_shared<std::vector<std::int32_t>>();
    for (std::int32_t r = 0; r < alignment.Count(); ++r)
        if (!dynamic_cast<const TColumnRuler*>(&alignment.Rows(r))) indices->push_back(r);
    TRowLetters result;
    result.Rows = static_cast<std::int32_t>(indices->size());
    result.Width = alignment.Width();
    // The width once: the alignment finds it from every row.
    result.Fill = [&alignment, indices, width = result.Width](std::int32_t row, std::string& letters) {
        const TSequence& sequence = alignment.Rows((*indices)[row]);
        letters.resize(width);
        for (std::int32_t c = 0; c < width; ++c) letters[c] = sequence.Letters(c);
    };
    return result;
}

std::vector<TColumnConservation> ColumnConservation(const TRowLetters& rows)
{
    const std::int32_t width = rows.Width;
    if (rows.Rows <= 0 || width <= 0) return {};
    const std::size_t cells = static_cast<std::size_t>(width);
    const int parts = ThreadsFor(rows);

    std::vector<TClassCounts> partCounts(static_cast<std::size_t>(parts));
    InParallel(parts, [&](int p) {
        TRowReader reader(rows, 1);
        partCounts[static_cast<std::size_t>(p)] =
            CountClasses(reader, static_cast<std::int32_t>(PartStart(rows.Rows, parts, p)),
                         static_cast<std::int32_t>(PartStart(rows.Rows, parts, p + 1)), cells);
    });
    const TClassCounts classes = Merged(partCounts);
    const std::vector<std::int32_t>& counts = classes.Counts;
    const std::vector<std::int32_t>& firstRow = classes.FirstRow;

    // The weights, each row on its own; their sum and the weighted sums in row order.
    const std::vector<double> share = Shares(counts, cells);
    std::vector<double> weights(static_cast<std::size_t>(rows.Rows));
    InParallel(parts, [&](int p) {
        TRowReader reader(rows, WeightBlock);
        RowWeights(reader, static_cast<std::int32_t>(PartStart(rows.Rows, parts, p)),
                   static_cast<std::int32_t>(PartStart(rows.Rows, parts, p + 1)), share, cells, weights);
    });
    double weightSum = 0.0;
    for (const double w : weights) weightSum += w;
    std::vector<double> sums(cells * Symbols, 0.0);
    InParallel(parts, [&](int p) {
        TRowReader reader(rows, 2 * RowTile);
        AddWeights(reader, weights, PartStart(cells, parts, p), PartStart(cells, parts, p + 1), sums);
    });

    std::vector<TColumnConservation> result(cells);
    std::vector<double> windowed(cells);
    for (std::size_t c = 0; c < cells; ++c) {
        TColumnConservation& column = result[c];
        const std::int32_t* count = counts.data() + c * Classes;
        std::array<std::int8_t, AminoAcids> seen{};
        int distinct = 0;
        std::int32_t counted = 0;
        for (int k = 0; k < AminoAcids; ++k)
            if (count[k] > 0) {
                seen[distinct++] = static_cast<std::int8_t>(k);
                counted += count[k];
            }
        const std::int32_t* firstOf = firstRow.data() + c * AminoAcids;
        std::sort(seen.begin(), seen.begin() + distinct,
                  [firstOf](std::int8_t a, std::int8_t b) { return firstOf[a] < firstOf[b]; });
        if (counted > 0) {
            double sum = 0.0;
            for (int k = 0; k < distinct; ++k) {
                const double p = static_cast<double>(count[seen[k]]) / counted;
                sum += p * std::log2(p);
            }
            column.Entropy = -sum + 0.0;
        }
        column.GapFraction = static_cast<double>(count[GapClass]) / rows.Rows;
        column.Jsd = Divergence(sums.data() + c * Symbols, weightSum);
        const double divergenceGaps = static_cast<double>(count[GapClass] + count[OtherClass]) / rows.Rows;
        windowed[c] = divergenceGaps <= GapCutoff ? column.Jsd : -1000.0;
    }
    // The window: columns past the gap cutoff neither change nor count; the first and last
    // Window columns keep their own value.
    for (std::size_t c = 0; c < cells; ++c) {
        double value = windowed[c];
        if (value >= 0 && c >= static_cast<std::size_t>(Window) && c + Window < cells) {
            double sum = 0.0;
            int n = 0;
            for (std::size_t j = c - Window; j <= c + Window; ++j)
                if (j != c && windowed[j] >= 0) {
                    sum += windowed[j];
                    ++n;
                }
            if (n > 0) value = (1 - Lambda) * (sum / n) + Lambda * windowed[c];
        }
        if (value >= 0) result[c].JsdW3 = value;
    }
    return result;
}
