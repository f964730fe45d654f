#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uConservation.h"
#include "alignment/uSequences.h"
#include "alignment/uSuperposition.h"
#include "platform/Exception.h"

namespace {

const std::string Data = std::string(COLMARK_TEST_DATA) + "/scores/";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::vector<std::string>> TsvRecords(const std::string& path)
{
    std::vector<std::vector<std::string>> records;
    std::istringstream in(ReadText(path));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        records.push_back(fields);
    }
    return records;
}

std::string Fixed(const std::optional<double>& value, int digits)
{
    if (!value) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, *value);
    return text;
}

// A real case: the alignment as the tool loads it and the parts with the CA atoms the map places
// on letters of their rows (parts.tsv, see make_parts.py).
struct TCase {
    TAlignment Alignment;
    std::vector<std::string> RowNames;
    std::vector<TScoredPart> Parts;
};

void LoadCase(const std::string& folder, const std::string& alignmentFile, TCase& c)
{
    c.Alignment.LoadFromFile(Data + folder + "/" + alignmentFile);
    std::map<std::string, std::int32_t> rowOf;
    for (std::int32_t r = 0; r < c.Alignment.Count(); ++r) {
        c.RowNames.push_back(c.Alignment.Rows(r).Name);
        rowOf[c.Alignment.Rows(r).Name] = r;
    }
    for (const auto& f : TsvRecords(Data + folder + "/parts.tsv")) {
        if (c.Parts.empty() || c.Parts.back().Name != f[0]) {
            ASSERT_TRUE(rowOf.count(f[1])) << f[1];
            c.Parts.push_back({f[0], rowOf[f[1]], {}});
        }
        c.Parts.back().Residues.push_back(
            {std::stoi(f[2]) - 1, TPoint3{std::stod(f[3]), std::stod(f[4]), std::stod(f[5])}});
    }
}

// The whole-alignment block as the definition prints it.
std::string Summary(const TColumnScores& s, const TCase& c)
{
    std::string text;
    const auto totals = [](const TConsistencyTotals& t) {
        return "evaluated=" + Fixed(t.EvaluatedPercent(), 2) + "\tapdb=" + Fixed(t.ApdbPercent(), 2) +
               "\tirmsd=" + Fixed(t.Irmsd(), 4) + "\tnirmsd=" + Fixed(t.Nirmsd(), 4) +
               "\tn=" + std::to_string(t.Evaluated) + "\tlen=" + std::to_string(t.Length) + "\n";
    };
    for (const TPairScores& p : s.Pairs)
        text +=
            "PAIRWISE\t" + c.Parts[p.First].Name + "\t" + c.Parts[p.Second].Name + "\t" + totals(p.Totals);
    text += "TOTAL\t" + totals(s.Totals);
    for (std::size_t k = 0; k < c.Parts.size(); ++k)
        text += "PART\t" + c.Parts[k].Name + "\trow=" + c.RowNames[c.Parts[k].Row] +
                "\tscored_residues=" + std::to_string(s.Parts[k].Residues.size()) +
                "\toff_row=" + std::to_string(s.Parts[k].OffRow) +
                "\tno_ca=" + std::to_string(s.Parts[k].NoCa) + "\n";
    double apdb = 0, irmsd = 0;
    int scored = 0;
    for (const TColumnScore& col : s.Columns)
        if (col.Apdb) {
            ++scored;
            apdb += *col.Apdb;
            irmsd += *col.Irmsd;
        }
    text += "COLUMNS\tscored=" + std::to_string(scored) + "\tof=" + std::to_string(s.Columns.size()) +
            "\tmean_apdb=" + Fixed(apdb / scored, 2) + "\tmean_irmsd=" + Fixed(irmsd / scored, 4) + "\n";
    return text;
}

// The residue figures as the definition prints them.
std::string Residues(const TColumnScores& s, const TCase& c)
{
    std::string text = "part\tcolumn\tn_partners\tapdb_fraction\tapdb_digit\tirmsd\n";
    for (std::size_t k = 0; k < c.Parts.size(); ++k)
        for (const TResidueScore& r : s.Parts[k].Residues) {
            text += c.Parts[k].Name + "\t" + std::to_string(r.Column + 1) + "\t" + std::to_string(r.Partners);
            text += r.Partners ? "\t" + Fixed(r.ApdbFraction, 4) + "\t" + std::to_string(r.Digit()) + "\t" +
                                     Fixed(r.Irmsd, 4) + "\n"
                               : "\t\t\t\n";
        }
    return text;
}

struct TRealCase {
    const char* Folder;
    const char* AlignmentFile;
    const char* Line;
};

class RealCases : public testing::TestWithParam<TRealCase> {};

// Every field of every column, the pair and total figures and the residue figures, as text against
// the definition's double-precision outputs on the tool's own map.
TEST_P(RealCases, MatchTheDefinitionDigitForDigit)
{
    TCase c;
    LoadCase(GetParam().Folder, GetParam().AlignmentFile, c);
    const TColumnScores s = ScoreColumns(RowLettersOf(c.Alignment), c.Parts);
    std::string columns = ColumnScoresHeader();
    for (std::size_t k = 0; k < s.Columns.size(); ++k)
        columns += ColumnScoreLine(static_cast<std::int32_t>(k + 1), s.Columns[k]);
    const std::string folder = Data + GetParam().Folder + "/";
    EXPECT_EQ(columns, ReadText(folder + "columns.tsv"));
    EXPECT_EQ(Summary(s, c), ReadText(folder + "summary.txt"));
    EXPECT_EQ(Residues(s, c), ReadText(folder + "residues.tsv"));
    EXPECT_EQ(ConsistencyLine(s), GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, RealCases,
    testing::Values(TRealCase{"globin3_2hhb", "globins.fasta",
                              "colmark: structural consistency: evaluated 77.34%, APDB 73.72%, iRMSD 0.62 A, "
                              "NiRMSD 0.80 A (3 structures, 3 pairs)\n"},
                    TRealCase{"tnfr4", "sample_3Dseq1.aln",
                              "colmark: structural consistency: evaluated 79.67%, APDB 87.24%, iRMSD 0.63 A, "
                              "NiRMSD 0.79 A (4 structures, 6 pairs)\n"}),
    [](const auto& info) { return std::string(info.param.Folder); });

// Two rows of letters only (positions equal columns) and parts given by (column, x) on the
// x axis, so every distance is exact.
struct TLine {
    std::vector<std::string> Rows;
    std::vector<TScoredPart> Parts;
    TLine(std::size_t width, std::vector<std::pair<int, double>> p, std::vector<std::pair<int, double>> q)
        : Rows(2, std::string(width, 'A'))
    {
        Parts.push_back({"P", 0, {}});
        Parts.push_back({"Q", 1, {}});
        for (const auto& [column, x] : p) Parts[0].Residues.push_back({column, TPoint3{x, 0, 0}});
        for (const auto& [column, x] : q) Parts[1].Residues.push_back({column, TPoint3{x, 0, 0}});
    }
    TColumnScore Column(int column) const
    {
        return ScoreStructures(RowLettersOf(Rows), Parts).Columns[column];
    }
};

// The bounds are strict: a neighbour lies closer than 10 A in both structures, is conserved when
// its distances differ by less than 1 A, and lies more than 6 ungapped positions away in both
// rows.
TEST(ColumnScores, BoundsAreStrict)
{
    struct TBound {
        const char* What;
        int Column;
        double P, Q;
        int Neighbours;
        int Conserved;  // -1: not evaluated
    };
    for (const TBound& b :
         {TBound{"10 A in the first", 7, 10.0, 9.0, 0, -1}, TBound{"10 A in the second", 7, 9.0, 10.0, 0, -1},
          TBound{"within both", 7, 9.5, 9.9, 1, 1}, TBound{"difference of 1 A", 7, 9.0, 8.0, 1, 0},
          TBound{"difference under 1 A", 7, 9.0, 8.25, 1, 1},
          TBound{"6 positions apart", 6, 5.0, 5.0, 0, -1}}) {
        SCOPED_TRACE(b.What);
        const TLine line(10, {{0, 0.0}, {b.Column, b.P}}, {{0, 0.0}, {b.Column, b.Q}});
        const TColumnScore c = line.Column(0);
        EXPECT_EQ(c.Structures, 2);
        EXPECT_EQ(c.Pairs, 1);
        EXPECT_EQ(c.Neighbours, b.Neighbours);
        EXPECT_EQ(c.PairsEvaluated, b.Conserved >= 0 ? 1 : 0);
        EXPECT_EQ(c.Apdb.has_value(), b.Conserved >= 0);
        if (b.Conserved >= 0) {
            EXPECT_EQ(*c.ApdbFraction, 100.0 * b.Conserved);
        }
    }
}

// A pair-column is correct only when strictly more than 70% of its neighbours are conserved.
TEST(ColumnScores, SimilarityIsStrict)
{
    for (const int conserved : {7, 8}) {
        std::vector<std::pair<int, double>> p{{0, 0.0}}, q{{0, 0.0}};
        for (int k = 0; k < 10; ++k) {
            p.emplace_back(7 + k, 0.5 * (k + 1));
            q.emplace_back(7 + k, 0.5 * (k + 1) + (k < conserved ? 0.0 : 3.0));
        }
        const TColumnScore c = TLine(17, p, q).Column(0);
        EXPECT_EQ(c.Neighbours, 10);
        EXPECT_EQ(*c.ApdbFraction, 10.0 * conserved);
        EXPECT_EQ(*c.Apdb, conserved > 7 ? 100.0 : 0.0) << conserved;
    }
}

// Sequence neighbours count letters of the row, not columns: gaps between two columns bring them
// closer, and an excluded column in either row is excluded.
TEST(ColumnScores, SequenceNeighboursCountRowLetters)
{
    TLine line(12, {{0, 0.0}, {10, 3.0}}, {{0, 0.0}, {10, 3.0}});
    EXPECT_EQ(line.Column(0).Neighbours, 1);
    line.Rows[1] = "A---AAAAA-AA";  // column 10 is the 7th letter of Q's row, 6 after the first
    EXPECT_EQ(line.Column(0).Neighbours, 0);
    line.Rows[1] = "A--AAAAAA-AA";  // the 8th
    EXPECT_EQ(line.Column(0).Neighbours, 1);
}

// Residues on a gap of the row and residues without a CA are counted and never scored; two
// residues in one column, a column outside the alignment or a missing row are errors.
TEST(ColumnScores, ResiduesThatAreNotScored)
{
    TLine line(10, {{0, 0.0}, {8, 3.0}, {9, 4.0}}, {{0, 0.0}, {8, 3.0}, {9, 4.0}});
    line.Rows[0][9] = '-';
    line.Parts[1].Residues[1].Ca.reset();
    const TColumnScores s = ScoreStructures(RowLettersOf(line.Rows), line.Parts);
    EXPECT_EQ(s.Parts[0].OffRow, 1);
    EXPECT_EQ(s.Parts[1].NoCa, 1);
    EXPECT_EQ(s.Parts[0].Residues.size(), 2u);
    EXPECT_EQ(s.Parts[1].Residues.size(), 2u);
    EXPECT_EQ(s.Columns[8].Structures, 1);
    EXPECT_EQ(s.Columns[9].Structures, 1);
    EXPECT_EQ(s.Columns[0].Neighbours, 0);

    const auto failure = [](TLine bad) {
        try {
            ScoreStructures(RowLettersOf(bad.Rows), bad.Parts);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    TLine twice = line;
    twice.Parts[0].Residues.push_back({0, TPoint3{1, 1, 1}});
    EXPECT_EQ(failure(twice), "part P: two residues in column 1");
    TLine outside = line;
    outside.Parts[1].Residues.push_back({10, TPoint3{1, 1, 1}});
    EXPECT_EQ(failure(outside), "part Q: column 11 outside the alignment's 10");
    TLine noRow = line;
    noRow.Parts[1].Row = 2;
    EXPECT_EQ(failure(noRow), "part Q: no alignment row 3");
}

// Without two structures in different rows the structural fields stay empty, conservation is
// written and the line says why.
TEST(ColumnScores, FewerThanTwoRows)
{
    TLine line(10, {{0, 0.0}, {8, 3.0}}, {{0, 0.0}, {8, 3.0}});
    line.Parts[1].Row = 0;
    TColumnScores s = ScoreColumns(RowLettersOf(line.Rows), line.Parts);
    EXPECT_TRUE(s.Pairs.empty());
    EXPECT_EQ(ColumnScoreLine(1, s.Columns[0]), "1\t2\t0\t0\t0\t\t\t\t0.0000\t0.0000\t0.79904\t0.79904\n");
    EXPECT_EQ(ConsistencyLine(s),
              "colmark: structural consistency: not scored: it takes two structures in different rows "
              "(2 structures, 0 pairs)\n");
    line.Parts.pop_back();
    s = ScoreColumns(RowLettersOf(line.Rows), line.Parts);
    EXPECT_EQ(ConsistencyLine(s),
              "colmark: structural consistency: not scored: it takes two structures in different rows "
              "(1 structure, 0 pairs)\n");
    line = TLine(10, {{0, 0.0}}, {{0, 0.0}});
    s = ScoreColumns(RowLettersOf(line.Rows), line.Parts);
    EXPECT_EQ(ConsistencyLine(s),
              "colmark: structural consistency: not scored: no column has residues with neighbours in two "
              "structures (2 structures, 1 pair)\n");
}

// Conservation reads letters as the definition does: any case; '-' and '.' are gaps; entropy
// counts only the 20 amino acids; the divergence reads B as D, Z as Q and other letters as gaps,
// which also count against the window's gap cutoff. Expected figures: the definition's functions
// on the same rows, computed once.
TEST(Conservation, LettersAsTheDefinitionReadsThem)
{
    const std::vector<std::string> rows = {"ACDEFGHIKL", "ACDEBGHZKX", "ACD-FGH-KL", "SCDEFWH.RL",
                                           "acdefghikl"};
    struct TExpected {
        double Entropy, Gaps, Jsd;
        std::optional<double> W3;
    };
    const TExpected expected[] = {{0.7219280948873623, 0.0, 0.7041817516463752, 0.7041817516463752},
                                  {0.0, 0.0, 0.9188924565247718, 0.9188924565247718},
                                  {0.0, 0.0, 0.8516130435667034, 0.8516130435667034},
                                  {0.0, 0.2, 0.7237752842224081, 0.773512417370197},
                                  {0.0, 0.0, 0.7810944965649852, 0.8083468821943889},
                                  {0.7219280948873623, 0.0, 0.7675161412606363, 0.7864062871055761},
                                  {0.0, 0.0, 0.9161994135444433, 0.8208428747141298},
                                  {0.0, 0.4, 0.45402171698583155, std::nullopt},
                                  {0.7219280948873623, 0.0, 0.7537999268540395, 0.7537999268540395},
                                  {0.0, 0.0, 0.601245830517012, 0.601245830517012}};
    const std::vector<TColumnConservation> c = ColumnConservation(RowLettersOf(rows));
    ASSERT_EQ(c.size(), std::size(expected));
    for (std::size_t k = 0; k < c.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(*c[k].Entropy, expected[k].Entropy);
        EXPECT_DOUBLE_EQ(c[k].GapFraction, expected[k].Gaps);
        EXPECT_DOUBLE_EQ(c[k].Jsd, expected[k].Jsd);
        EXPECT_EQ(c[k].JsdW3.has_value(), expected[k].W3.has_value());
        if (c[k].JsdW3 && expected[k].W3) {
            EXPECT_DOUBLE_EQ(*c[k].JsdW3, *expected[k].W3);
        }
    }
    // A column of gaps and letters outside the 20 has no entropy.
    EXPECT_FALSE(ColumnConservation(RowLettersOf(std::vector<std::string>{"X", "-", "."}))[0].Entropy);
    EXPECT_TRUE(ColumnConservation(RowLettersOf(std::vector<std::string>{})).empty());
}

double Determinant(const TSuperposition& s)
{
    const auto& r = s.Rotation;
    return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
           r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
           r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

// 2HHB through the globin alignment: chain B onto chain D (146 shared columns, all within 2 A)
// and chain A onto chain B (140 pairs, pruned to 86). The expected figures are an independent
// computation done once: gemmi.superpose_positions in Python on the same CA pairs, with the
// same pruning rounds around it.
TEST(Superposition, TwoHhbChainsAsGemmiFitsThem)
{
    TCase c;
    LoadCase("globin3_2hhb", "globins.fasta", c);
    struct TExpected {
        int Moving, Fixed, All, Kept;
        double Rmsd;
        double Rotation[3][3];
        double Translation[3];
    };
    const TExpected expected[] = {{1,
                                   2,
                                   146,
                                   146,
                                   0.25137978531783156,
                                   {{-0.99991698996458145, -0.0026408020807107014, -0.012611080228953818},
                                    {-0.0025401932309790471, 0.9999648755784748, -0.0079871789559328339},
                                    {0.012631729830861808, -0.0079544813592918873, -0.99988857660630581}},
                                   {0.10283663177110647, 0.099252343753770234, -0.18205717517145459}},
                                  {0,
                                   1,
                                   140,
                                   86,
                                   1.0316306878021526,
                                   {{0.99870737551739119, 0.027054272652599933, -0.04303073806482078},
                                    {0.026755928469641654, -0.99961390356511259, -0.0074942705478963558},
                                    {-0.043216876088998525, 0.0063332559206486193, -0.99904564034409948}},
                                   {-0.043168901023218353, -1.360534309003171, 1.7652060999284362}}};
    for (const TExpected& e : expected) {
        SCOPED_TRACE(c.Parts[e.Moving].Name);
        const TSuperposition s = SuperposeParts(c.Parts[e.Moving], c.Parts[e.Fixed]);
        ASSERT_TRUE(s.Fitted);
        EXPECT_EQ(s.AllPairs, e.All);
        EXPECT_EQ(s.Pairs, e.Kept);
        EXPECT_NEAR(s.Rmsd, e.Rmsd, 1e-9);
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(s.Translation[r], e.Translation[r], 1e-7);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.Rotation[r][k], e.Rotation[r][k], 1e-9);
        }
        EXPECT_NEAR(Determinant(s), 1.0, 1e-12);
    }
}

// A mirror image is fitted by a rotation, never a reflection; fewer than three pairs are no fit;
// a moved copy comes back exactly.
TEST(Superposition, ProperRotationsOnly)
{
    const std::vector<TPoint3> points = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 1, 1}, {-2, 0.5, 1}};
    std::vector<TPoint3> mirrored;
    for (const TPoint3& p : points) mirrored.push_back({-p.X, p.Y, p.Z});
    const TSuperposition m = FitPoints(mirrored, points);
    EXPECT_TRUE(m.Fitted);
    EXPECT_NEAR(Determinant(m), 1.0, 1e-12);
    EXPECT_GT(m.Rmsd, 0.5);

    TSuperposition turn;
    turn.Rotation = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    turn.Translation = {3, -4, 5};
    std::vector<TPoint3> moved;
    for (const TPoint3& p : points) moved.push_back(turn.Apply(p));
    const TSuperposition back = FitPointsPruned(moved, points);
    EXPECT_EQ(back.Pairs, 5);
    EXPECT_NEAR(back.Rmsd, 0.0, 1e-9);
    const TPoint3 p = back.Apply(moved[3]);
    EXPECT_NEAR(p.X, 1, 1e-9);
    EXPECT_NEAR(p.Y, 1, 1e-9);
    EXPECT_NEAR(p.Z, 1, 1e-9);

    EXPECT_FALSE(FitPoints({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}).Fitted);
}

}  // namespace
