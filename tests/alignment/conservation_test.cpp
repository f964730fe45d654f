#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "alignment/uConservation.h"
#include "alignment/uRowTexts.h"
#include "platform/Exception.h"

namespace {

// The conservation as the definition computes it, column by column with every sum in its
// order: the fast reading must give the same doubles, bit for bit.
constexpr char Twenty[] = "ARNDCQEGHILKMFPSTWYV";
constexpr double Background[] = {0.078, 0.051, 0.041, 0.052, 0.024, 0.034, 0.059, 0.083, 0.025, 0.062,
                                 0.092, 0.056, 0.024, 0.044, 0.043, 0.059, 0.055, 0.014, 0.034, 0.072};

bool InTwenty(char c)
{
    return c != '\0' && std::string_view(Twenty).find(c) != std::string_view::npos;
}

std::vector<TColumnConservation> Definition(const std::vector<std::string>& raw)
{
    const std::size_t n = raw.size(), width = raw.front().size();
    std::vector<std::string> rows = raw, normal = raw;  // upper case; the divergence's letters
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < width; ++c) {
            char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(raw[r][c])));
            rows[r][c] = ch == '.' ? '-' : ch;
            ch = ch == 'B' ? 'D' : ch == 'Z' ? 'Q' : ch;
            normal[r][c] = InTwenty(ch) ? ch : '-';
        }
    std::vector<double> weights(n, 0.0);
    for (std::size_t c = 0; c < width; ++c) {
        std::map<char, int> counts;
        for (std::size_t r = 0; r < n; ++r)
            if (normal[r][c] != '-') ++counts[normal[r][c]];
        for (std::size_t r = 0; r < n; ++r)
            if (normal[r][c] != '-')
                weights[r] += 1.0 / (counts[normal[r][c]] * static_cast<int>(counts.size()));
    }
    for (double& w : weights) w /= static_cast<double>(width);
    double weightSum = 0.0;
    for (const double w : weights) weightSum += w;

    std::vector<TColumnConservation> result(width);
    std::vector<double> raw3(width);
    for (std::size_t c = 0; c < width; ++c) {
        double f[21];
        for (int s = 0; s < 21; ++s) {
            const char symbol = s < 20 ? Twenty[s] : '-';
            double sum = 0.0;
            for (std::size_t r = 0; r < n; ++r)
                if (normal[r][c] == symbol) sum += weights[r];
            f[s] = (1e-7 + sum) / (weightSum + 21 * 1e-7);
        }
        double total = 0.0;
        for (int s = 0; s < 20; ++s) total += f[s];
        double d = 0.0;
        for (int s = 0; s < 20; ++s) {
            const double p = f[s] / total, b = Background[s], m = 0.5 * p + 0.5 * b;
            if (m == 0.0) continue;
            if (p == 0.0)
                d += b * (std::log(b / m) / std::log(2.0));
            else
                d += p * (std::log(p / m) / std::log(2.0)) + b * (std::log(b / m) / std::log(2.0));
        }
        d /= 2.0;
        double gapWeight = 0.0;
        int divergenceGaps = 0, gaps = 0;
        for (std::size_t r = 0; r < n; ++r) {
            if (normal[r][c] == '-') {
                gapWeight += weights[r];
                ++divergenceGaps;
            }
            gaps += rows[r][c] == '-';
        }
        result[c].Jsd = d * (1.0 - gapWeight / weightSum);
        result[c].GapFraction = static_cast<double>(gaps) / static_cast<double>(n);
        raw3[c] =
            static_cast<double>(divergenceGaps) / static_cast<double>(n) <= 0.3 ? result[c].Jsd : -1000.0;

        std::vector<std::pair<char, int>> seen;  // in the order of first appearance
        int counted = 0;
        for (std::size_t r = 0; r < n; ++r) {
            const char ch = rows[r][c];
            if (!InTwenty(ch)) continue;
            ++counted;
            auto it = std::find_if(seen.begin(), seen.end(), [ch](const auto& e) { return e.first == ch; });
            if (it == seen.end())
                seen.emplace_back(ch, 1);
            else
                ++it->second;
        }
        if (counted > 0) {
            double sum = 0.0;
            for (const auto& [ch, k] : seen)
                sum += static_cast<double>(k) / counted * std::log2(static_cast<double>(k) / counted);
            result[c].Entropy = -sum + 0.0;
        }
    }
    for (std::size_t c = 0; c < width; ++c) {
        double value = raw3[c];
        if (value >= 0 && c >= 3 && c + 3 < width) {
            std::vector<double> near;
            for (std::size_t j = c - 3; j <= c + 3; ++j)
                if (j != c && raw3[j] >= 0) near.push_back(raw3[j]);
            if (!near.empty()) {
                double sum = 0.0;
                for (const double v : near) sum += v;
                value = 0.5 * (sum / static_cast<double>(near.size())) + 0.5 * raw3[c];
            }
        }
        if (value >= 0) result[c].JsdW3 = value;
    }
    return result;
}

void ExpectSame(const std::vector<TColumnConservation>& got, const std::vector<TColumnConservation>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t c = 0; c < got.size(); ++c) {
        SCOPED_TRACE("column " + std::to_string(c + 1));
        EXPECT_EQ(got[c].Entropy, want[c].Entropy);
        EXPECT_EQ(got[c].GapFraction, want[c].GapFraction);
        EXPECT_EQ(got[c].Jsd, want[c].Jsd);
        EXPECT_EQ(got[c].JsdW3, want[c].JsdW3);
        if (::testing::Test::HasFailure()) return;
    }
}

// Rows of letters as a family's alignment has them: each column leans to a few letters and has
// its own gap rate; lower case, B, Z, X, '.' and other bytes now and then. Some columns meet a
// letter for the first time only in their last rows.
std::vector<std::string> FamilyRows(std::size_t n, std::size_t width, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::string odd = "BZXbz.*1";
    std::vector<std::string> rows(n, std::string(width, '-'));
    for (std::size_t c = 0; c < width; ++c) {
        const double gapRate = std::uniform_real_distribution<double>(0.0, c % 5 == 0 ? 0.95 : 0.4)(rng);
        const char main = Twenty[rng() % 20];
        for (std::size_t r = 0; r < n; ++r) {
            const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
            char ch = '-';
            if (u >= gapRate) {
                const unsigned pick = rng() % 100;
                ch = pick < 60 ? main : pick < 95 ? Twenty[rng() % 20] : odd[rng() % odd.size()];
                if (rng() % 10 == 0) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            rows[r][c] = ch;
        }
        if (c % 7 == 3) {  // letters that turn up late, in the last blocks and the last part
            for (std::size_t r = 0; r < n; ++r)
                if (rows[r][c] == 'W' || rows[r][c] == 'w') rows[r][c] = '-';
            rows[n - 1 - c % std::min<std::size_t>(n, 300)][c] = 'W';
        }
    }
    return rows;
}

// The rows through Fill alone, as a source without a view gives them.
TRowLetters FillOnly(const std::vector<std::string>& rows)
{
    TRowLetters letters = RowLettersOf(rows);
    letters.View = nullptr;
    return letters;
}

// The rows where they stand in a text, as a mapped alignment file holds them: in lines of line
// letters, each followed by a line end (0: each row on one line); every fifth row a copy.
struct TRowsInText {
    std::string Text;
    TRowTexts Rows;
    TRowsInText(const std::vector<std::string>& rows, std::size_t line)
    {
        std::vector<std::size_t> starts;
        for (const std::string& row : rows) {
            starts.push_back(Text.size());
            for (std::size_t c = 0; c < row.size(); c += line ? line : row.size())
                Text += row.substr(c, line ? line : row.size()) + "\n";
        }
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (r % 5 == 4)
                Rows.AddCopy(rows[r]);
            else
                Rows.AddInPlace({Text.data() + starts[r], line}, rows[r].size());
    }
};

TEST(ConservationSums, EqualTheDefinitionBitForBitInEveryWayOfReading)
{
    // Small (one thread), and large enough to be shared among threads: the row count is no
    // multiple of any block, so every block and part ends somewhere odd; the narrow one has fewer
    // columns than threads, the wide one fewer rows. The rows also as a file holds them, in lines
    // shorter and longer than the column tiles and the threads' shares of the columns, and each
    // on one line (0).
    struct TCase {
        std::size_t Rows, Width;
        std::vector<std::size_t> Lines;
    };
    for (const TCase& c : {TCase{37, 23, {5, 0}}, TCase{3001, 1403, {60, 0}}, TCase{850001, 5, {}},
                           TCase{3, 1400003, {200003}}}) {
        SCOPED_TRACE(std::to_string(c.Rows) + " rows");
        const std::vector<std::string> rows = FamilyRows(c.Rows, c.Width, static_cast<unsigned>(c.Rows));
        const std::vector<TColumnConservation> want = Definition(rows);
        ExpectSame(ColumnConservation(RowLettersOf(rows)), want);
        ExpectSame(ColumnConservation(FillOnly(rows)), want);
        for (const std::size_t line : c.Lines) {
            SCOPED_TRACE("lines of " + std::to_string(line));
            const TRowsInText text(rows, line);
            EXPECT_TRUE(RowLettersOf(text.Rows).Place);
            ExpectSame(ColumnConservation(RowLettersOf(text.Rows)), want);
        }
    }
}

TEST(ConservationSums, ARowOfAnotherWidthIsReportedInEveryWayOfReading)
{
    for (const std::size_t n : {std::size_t{5}, std::size_t{3001}}) {
        std::vector<std::string> rows = FamilyRows(n, 1403, 1);
        rows[n - 2].pop_back();
        for (const TRowLetters& letters : {RowLettersOf(rows), FillOnly(rows)}) {
            try {
                ColumnConservation(letters);
                ADD_FAILURE() << "no error for a short row among " << n;
            } catch (const Exception& e) {
                EXPECT_NE(std::string(e.what()).find("row " + std::to_string(n - 1) + " has 1402 columns"),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

}  // namespace
