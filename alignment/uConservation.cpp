#include "alignment/uConservation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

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

// Per byte: the amino acid index, or -1. Entropy counts only the 20.
struct TLetterTables {
    std::array<std::int8_t, 256> AminoAcid{};
    // The divergence reads B as D and Z as Q, and everything outside the 20 as a gap.
    std::array<std::int8_t, 256> DivergenceSymbol{};
    std::array<bool, 256> Gap{};
    TLetterTables()
    {
        AminoAcid.fill(-1);
        DivergenceSymbol.fill(GapSymbol);
        for (int k = 0; k < AminoAcids; ++k) {
            const auto upper = static_cast<unsigned char>(AminoAcidOrder[k]);
            AminoAcid[upper] = AminoAcid[upper + 'a' - 'A'] = static_cast<std::int8_t>(k);
        }
        for (int c = 0; c < 256; ++c)
            if (AminoAcid[c] >= 0) DivergenceSymbol[c] = AminoAcid[c];
        DivergenceSymbol['B'] = DivergenceSymbol['b'] = AminoAcid['D'];
        DivergenceSymbol['Z'] = DivergenceSymbol['z'] = AminoAcid['Q'];
        Gap['-'] = Gap['.'] = true;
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

void ReadRow(const TRowLetters& rows, std::int32_t row, std::string& letters)
{
    rows.Fill(row, letters);
    if (letters.size() != static_cast<std::size_t>(rows.Width))
        throw Exception("alignment row " + std::to_string(row + 1) + " has " +
                        std::to_string(letters.size()) + " columns, not " + std::to_string(rows.Width));
}

double Divergence(const std::array<double, Symbols>& weighted, double weightSum)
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

}  // namespace

TRowLetters RowLettersOf(const std::vector<std::string>& rows)
{
    TRowLetters result;
    result.Rows = static_cast<std::int32_t>(rows.size());
    result.Width = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
    result.Fill = [&rows](std::int32_t row, std::string& letters) { letters = rows[row]; };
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
    const TLetterTables& tables = Tables();
    const std::size_t cells = static_cast<std::size_t>(width);

    // First pass: the letter counts of every column, and for the entropy the order in which the
    // amino acids first appear (the sum runs in that order).
    std::vector<std::array<std::int32_t, Symbols>> divergenceCounts(cells);
    std::vector<std::array<std::int32_t, AminoAcids>> aminoCounts(cells);
    std::vector<std::array<std::int8_t, AminoAcids>> firstSeen(cells);
    std::vector<std::int8_t> seenCount(cells, 0);
    std::vector<std::int32_t> gaps(cells, 0);
    std::string letters;
    for (std::int32_t r = 0; r < rows.Rows; ++r) {
        ReadRow(rows, r, letters);
        for (std::size_t c = 0; c < cells; ++c) {
            const auto byte = static_cast<unsigned char>(letters[c]);
            ++divergenceCounts[c][tables.DivergenceSymbol[byte]];
            gaps[c] += tables.Gap[byte];
            const int amino = tables.AminoAcid[byte];
            if (amino >= 0 && aminoCounts[c][amino]++ == 0)
                firstSeen[c][seenCount[c]++] = static_cast<std::int8_t>(amino);
        }
    }

    // Henikoff weights: a letter in a column adds 1/(its count there x the distinct letters
    // there), a gap nothing. The per-column shares are fixed now; the second pass sums each
    // row's weight and at once adds it to the weighted letter sums of its columns.
    std::vector<std::array<double, Symbols>> share(cells);
    for (std::size_t c = 0; c < cells; ++c) {
        int distinct = 0;
        for (int s = 0; s < AminoAcids; ++s) distinct += divergenceCounts[c][s] > 0;
        for (int s = 0; s < AminoAcids; ++s)
            share[c][s] = divergenceCounts[c][s] ? 1.0 / (divergenceCounts[c][s] * distinct) : 0.0;
        share[c][GapSymbol] = 0.0;
    }
    std::vector<std::array<double, Symbols>> weighted(cells, std::array<double, Symbols>{});
    std::vector<std::uint8_t> symbols(cells);
    double weightSum = 0.0;
    for (std::int32_t r = 0; r < rows.Rows; ++r) {
        ReadRow(rows, r, letters);
        double weight = 0.0;
        for (std::size_t c = 0; c < cells; ++c) {
            const auto s =
                static_cast<std::uint8_t>(tables.DivergenceSymbol[static_cast<unsigned char>(letters[c])]);
            symbols[c] = s;
            if (s != GapSymbol) weight += share[c][s];
        }
        weight /= width;
        weightSum += weight;
        for (std::size_t c = 0; c < cells; ++c) weighted[c][symbols[c]] += weight;
    }

    std::vector<TColumnConservation> result(cells);
    std::vector<double> windowed(cells);
    for (std::size_t c = 0; c < cells; ++c) {
        TColumnConservation& column = result[c];
        std::int32_t counted = 0;
        for (int k = 0; k < seenCount[c]; ++k) counted += aminoCounts[c][firstSeen[c][k]];
        if (counted > 0) {
            double sum = 0.0;
            for (int k = 0; k < seenCount[c]; ++k) {
                const double p = static_cast<double>(aminoCounts[c][firstSeen[c][k]]) / counted;
                sum += p * std::log2(p);
            }
            column.Entropy = -sum + 0.0;
        }
        column.GapFraction = static_cast<double>(gaps[c]) / rows.Rows;
        column.Jsd = Divergence(weighted[c], weightSum);
        const double divergenceGaps = static_cast<double>(divergenceCounts[c][GapSymbol]) / rows.Rows;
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
