// Where the pairwise aligner places the residues of a homologous chain, identity scoring against
// BLOSUM62, measured on curated alignments: the letters of row X stand for a chain and are
// aligned into row Y's letters, as a structure's chain is aligned into its row; a residue is
// placed right when it faces the residue of Y that the curated alignment puts in its column.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uBlosum62.h"
#include "alignment/uPairwiseAligner.h"
#include "platform/DecompressingReader.h"

namespace {

struct iTRow {
    std::string Name;
    std::string Text;  // with its gaps
};

std::string ReadData(const std::string& name)
{
    const std::string path = std::string(COLMARK_TEST_DATA) + "/" + name;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::string text;
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return text;
    }
    TDecompressingReader reader(file.get());
    char buffer[65536];
    for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
}

// Rows of a Stockholm file (interleaved blocks joined) or of a FASTA file.
std::vector<iTRow> ReadRows(const std::string& name)
{
    const std::string text = ReadData(name);
    std::vector<iTRow> rows;
    std::map<std::string, std::size_t> index;
    const bool fasta = !text.empty() && text[0] == '>';
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (fasta) {
            if (!line.empty() && line[0] == '>')
                rows.push_back({line.substr(1, line.find_first_of(" \t") - 1), ""});
            else if (!rows.empty())
                for (char c : line)
                    if (!std::isspace(static_cast<unsigned char>(c))) rows.back().Text += c;
            continue;
        }
        if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string rowName = line.substr(0, space);
        const std::size_t start = line.find_first_not_of(" \t", space);
        auto [it, added] = index.emplace(rowName, rows.size());
        if (added) rows.push_back({rowName, ""});
        rows[it->second].Text += line.substr(start);
    }
    return rows;
}

bool IsResidue(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// A column that the curated alignment aligns: upper-case letters in Stockholm files (lower case
// marks inserted residues, which no column aligns), any letter in FASTA files.
bool Aligned(char c, bool fasta)
{
    return fasta ? IsResidue(c) : std::isupper(static_cast<unsigned char>(c)) != 0;
}

std::string Letters(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (IsResidue(c)) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// For each letter of the chain (TextB), the letter of the row (TextA) it faces, or -1.
std::vector<int> Partners(iTGapInfo rowGaps, std::int32_t m, iTGapInfo chainGaps, std::int32_t n)
{
    auto columns = [](iTGapInfo gaps, std::int32_t length) {
        SortGapInfo(gaps);
        std::vector<int> out;  // letter index or -1, column by column
        std::int32_t next = 0;
        for (std::int32_t i = 0; i < gaps.Count; ++i) {
            for (; next < gaps.Entries[static_cast<std::size_t>(i)].Key && next < length; ++next)
                out.push_back(next);
            out.insert(out.end(), static_cast<std::size_t>(gaps.Entries[static_cast<std::size_t>(i)].Gaps),
                       -1);
        }
        for (; next < length; ++next) out.push_back(next);
        return out;
    };
    const std::vector<int> a = columns(rowGaps, m);
    const std::vector<int> b = columns(chainGaps, n);
    EXPECT_EQ(a.size(), b.size());
    std::vector<int> partner(static_cast<std::size_t>(n), -1);
    for (std::size_t c = 0; c < a.size() && c < b.size(); ++c)
        if (b[c] >= 0) partner[static_cast<std::size_t>(b[c])] = a[c];
    return partner;
}

struct iTPlacement {
    long Placed = 0;   // residues that face the residue the curated alignment gives them
    long Curated = 0;  // residues the curated alignment aligns with a residue of the row
    double Fraction() const
    {
        return Curated ? static_cast<double>(Placed) / static_cast<double>(Curated) : 0;
    }
};

// Pairs by their identity over the columns the curated alignment aligns.
constexpr int Bins = 3;
const char* const BinNames[Bins] = {"below 30%", "30-50%", "50% and more"};
int BinOf(int same, int both)
{
    return 10 * same < 3 * both ? 0 : 2 * same < both ? 1 : 2;
}

// Every ordered pair of rows (chain X into row Y), pooled: all of them and by identity.
void Measure(const std::vector<iTRow>& rows, bool fasta, const TScoringSystem& scoring, iTPlacement& all,
             iTPlacement (&bins)[Bins])
{
    iTAlignerState state;
    for (const iTRow& x : rows)
        for (const iTRow& y : rows) {
            if (&x == &y) continue;
            // The curated partner of each residue of X in Y, and the pair's identity.
            std::vector<int> curated;
            int xi = 0, yi = 0, same = 0, both = 0;
            for (std::size_t c = 0; c < x.Text.size() && c < y.Text.size(); ++c) {
                const bool xr = IsResidue(x.Text[c]), yr = IsResidue(y.Text[c]);
                if (xr)
                    curated.push_back(yr && Aligned(x.Text[c], fasta) && Aligned(y.Text[c], fasta) ? yi : -1);
                if (xr && yr && curated.back() >= 0) {
                    ++both;
                    same += std::toupper(static_cast<unsigned char>(x.Text[c])) ==
                            std::toupper(static_cast<unsigned char>(y.Text[c]));
                }
                xi += xr;
                yi += yr;
            }
            const std::string chain = Letters(x.Text);
            const std::string row = Letters(y.Text);
            if (chain.empty() || row.empty()) continue;
            state.ResetAlignInfos(1);
            state.AlignTexts(scoring, row, chain);
            const std::vector<int> partner =
                Partners(state.AlignInfos[0][0], static_cast<std::int32_t>(row.size()),
                         state.AlignInfos[0][1], static_cast<std::int32_t>(chain.size()));
            iTPlacement pair;
            for (std::size_t i = 0; i < curated.size(); ++i)
                if (curated[i] >= 0) {
                    ++pair.Curated;
                    pair.Placed += partner[i] == curated[i];
                }
            all.Placed += pair.Placed;
            all.Curated += pair.Curated;
            if (both > 0) {
                bins[BinOf(same, both)].Placed += pair.Placed;
                bins[BinOf(same, both)].Curated += pair.Curated;
            }
        }
}

TScoringSystem Shipped()  // matrix.ini
{
    TScoringSystem s;
    s.GapExists = 3;
    s.GapExtend = 1;
    s.Equal = 5;
    s.NotEqual = -3;
    return s;
}

struct iTCase {
    const char* File;
    bool Fasta;
    double Blosum62All;  // least fraction for BLOSUM62 over all pairs, a little below the measure
};

}  // namespace

// The figures are printed and recorded as test properties; BLOSUM62 must place more residues
// right than identity scoring on every alignment, and at least as many in every identity bin.
TEST(AlignerPlacement, Blosum62PlacesHomologsBetterThanIdentity)
{
    const iTCase cases[] = {
        {"cases/hemoglobin_2hhb/globins.fasta", true, 0.52},
        {"cases/elastase_1ppg_insertion_codes/three_pdb.fasta", true, 0.94},
        {"cases/cytochrome_c_d1yeb/cytc.fasta", true, 0.99},
        {"placement/fn3.sto.gz", false, 0.47},
        {"placement/Pkinase.sto.gz", false, 0.75},
    };
    for (const iTCase& c : cases) {
        const std::vector<iTRow> rows = ReadRows(c.File);
        ASSERT_GE(rows.size(), 2u) << c.File;
        iTPlacement identityAll, blosumAll, identityBins[Bins], blosumBins[Bins];
        Measure(rows, c.Fasta, Shipped(), identityAll, identityBins);
        Measure(rows, c.Fasta, Blosum62Scoring(), blosumAll, blosumBins);
        std::string line = std::string(c.File) + ": " + std::to_string(rows.size()) + " rows, placed right: ";
        auto figure = [&](const char* name, const iTPlacement& identity, const iTPlacement& blosum) {
            char text[160];
            std::snprintf(text, sizeof text, "%s identity %.1f%% BLOSUM62 %.1f%% (%ld residues); ", name,
                          100 * identity.Fraction(), 100 * blosum.Fraction(), blosum.Curated);
            line += text;
        };
        figure("all", identityAll, blosumAll);
        for (int b = 0; b < Bins; ++b)
            if (blosumBins[b].Curated > 0) figure(BinNames[b], identityBins[b], blosumBins[b]);
        std::printf("%s\n", line.c_str());
        RecordProperty(c.File, line);
        EXPECT_GT(blosumAll.Fraction(), identityAll.Fraction()) << line;
        EXPECT_GE(blosumAll.Fraction(), c.Blosum62All) << line;
        for (int b = 0; b < Bins; ++b) EXPECT_GE(blosumBins[b].Placed, identityBins[b].Placed) << line;
    }
}
